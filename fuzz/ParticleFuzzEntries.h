// Entry point for the particle declarations bindump, shared by the libFuzzer target and the
// corpus-replay test. The input is checked and taken as the loader takes a file; every record
// it accepts is then found by id and run for a few updates, so damaged numbers in an accepted
// record (not a number, enormous, negative) reach the emitter and the integration too.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vq/core/TimeManager.h"
#include "vq/diag/Message.h"
#include "vq/graphics/ParticleSystem.h"
#include "vq/graphics/ParticlesLoader.h"

namespace k47fuzz {

inline bool FuzzParticleBindump(const std::uint8_t* _data, std::size_t _size) {
  using vq::graphics::CParticlesLoader;
  using vq::graphics::CParticleSystem;
  if (_size > 0xFFFFFFFFu) return false;
  vq::diag::message::Supress(true);  // a refused file says so in a message box
  CParticlesLoader loader;
  if (!loader.LoadBindumpFromMemory(_data, vq::u32(_size))) return false;
  // Enough records to reach every field; the rest only repeat the same work.
  constexpr vq::u32 kRecordsRun = 8;
  for (vq::u32 i = 0; i < loader.GetCount() && i < kRecordsRun; ++i) {
    const vq::graphics::ParticleDesc& record = loader.GetRecords()[i];
    loader.Find(record.id);
    CParticleSystem system(vq::core::CTimeManager::Instance()->AttachTimer(nullptr));
    system.LoadDefinition(record);
    for (vq::u32 dt : {0u, 16u, 100u, 1000u}) {
      system.SetLocation(record.pos.x + float(dt), record.pos.y - float(dt));
      system.Update(dt);
    }
    system.IsDead();
  }
  return true;
}

}  // namespace k47fuzz
