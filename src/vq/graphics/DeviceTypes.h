// Values shared by the render device and the device layer under it. The numbers are the
// ones the Direct3D 9 design used (result codes, state numbers, blend factors, formats),
// so logs, snapshots and scripts see the same values.
#pragma once
#include "vq/misc/Types.h"

namespace vq::graphics {

// A device call's result: negative means failure, as the render device's checker expects.
using DeviceResult = s32;
constexpr DeviceResult ResultOk = 0;
constexpr DeviceResult ResultFalse = 1;
constexpr DeviceResult ResultFail = static_cast<s32>(0x80004005u);
constexpr DeviceResult ResultInvalidCall = static_cast<s32>(0x8876086Cu);
constexpr DeviceResult ResultDeviceLost = static_cast<s32>(0x88760868u);
constexpr DeviceResult ResultDeviceNotReset = static_cast<s32>(0x88760869u);
constexpr DeviceResult ResultOutOfVideoMemory = static_cast<s32>(0x8876017Cu);

inline bool Failed(DeviceResult _result) { return _result < 0; }

// The one vertex format: pre-transformed position, diffuse, specular, one texture coordinate.
struct ScreenVertex {
  float x, y, z, rhw;
  u32 diffuse;   // A8R8G8B8
  u32 specular;  // always 0
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 32, "ScreenVertex is 32 bytes");
constexpr u32 ScreenVertexFVF = 0x1C4;

enum PrimitiveType : u32 {
  PrimitivePointList = 1,
  PrimitiveLineList = 2,
  PrimitiveLineStrip = 3,
  PrimitiveTriangleList = 4,
  PrimitiveTriangleStrip = 5,
  PrimitiveTriangleFan = 6,
};

enum BlendModes { BlendNone = 1, BlendNormal = 2, BlendAdditive = 3 };

// Render states the render device sets.
enum RenderState : u32 {
  RenderStateZEnable = 7,
  RenderStateZWriteEnable = 14,
  RenderStateSrcBlend = 19,
  RenderStateDestBlend = 20,
  RenderStateCullMode = 22,
  RenderStateDitherEnable = 26,
  RenderStateAlphaBlendEnable = 27,
  RenderStateSpecularEnable = 29,
  RenderStateClipping = 136,
  RenderStateLighting = 137,
};

enum BlendFactor : u32 {
  BlendFactorZero = 1,
  BlendFactorOne = 2,
  BlendFactorSrcAlpha = 5,
  BlendFactorInvSrcAlpha = 6,
};

enum CullMode : u32 { CullNone = 1 };

// Texture stage states (the numbers index a stage record).
enum StageState : u32 {
  StageColorOp = 1,
  StageColorArg1 = 2,
  StageColorArg2 = 3,
  StageAlphaOp = 4,
  StageAlphaArg1 = 5,
  StageAlphaArg2 = 6,
  StageTexCoordIndex = 11,
};

// Sampler states (the device layer's own numbering).
enum SamplerState : u32 {
  SamplerAddressU = 1,
  SamplerAddressV = 2,
  SamplerMagFilter = 5,
  SamplerMinFilter = 6,
  SamplerMipFilter = 7,
};

enum TextureOp : u32 {
  TextureOpDisable = 1,
  TextureOpSelectArg1 = 2,
  TextureOpSelectArg2 = 3,
  TextureOpModulate = 4,
  TextureOpModulate2x = 5,
  TextureOpModulate4x = 6,
  TextureOpAdd = 7,
  TextureOpAddSigned = 8,
  TextureOpSubtract = 10,
};

// Stage arguments as the render device writes them: 1 is the diffuse colour (the current
// colour of stage 0), 2 the texture.
enum TextureArg : u32 {
  TextureArgCurrent = 0,
  TextureArgDiffuse = 1,
  TextureArgTexture = 2,
  TextureArgSpecular = 4,
};

enum TextureAddress : u32 { AddressWrap = 1, AddressMirror = 2, AddressClamp = 3 };
enum TextureFilter : u32 { FilterNone = 0, FilterPoint = 1, FilterLinear = 2 };

enum TextureFormat : u32 {
  FormatUnknown = 0,
  FormatA8R8G8B8 = 21,
  FormatX8R8G8B8 = 22,
  FormatR5G6B5 = 23,
  FormatA1R5G5B5 = 25,
  FormatA4R4G4B4 = 26,
  FormatDXT1 = 0x31545844,  // 'DXT1'
  FormatDXT3 = 0x33545844,
  FormatDXT5 = 0x35545844,
};

bool IsCompressedFormat(TextureFormat _format);
// Bytes of one pixel row (or of one row of 4x4 blocks for the compressed formats).
u32 FormatPitch(TextureFormat _format, u32 _width);
// Rows of the pitch above that make up the whole image.
u32 FormatRows(TextureFormat _format, u32 _height);

// Lock flags of a texture lock.
enum LockFlags : u32 { LockDiscard = 0x2000, LockNoSysLock = 0x800, LockReadOnly = 0x10 };

struct LockedRect {
  s32 Pitch = 0;
  void* Bits = nullptr;
};

struct DisplayMode {
  u32 Width = 0;
  u32 Height = 0;
  u32 BitsPerPixel = 0;
  u32 RefreshRate = 0;
};

}  // namespace vq::graphics
