/*
 * Holds the quest's binary image for the running game and builds levels from it on request. Load
 * and Compile both Release first. The image then points either into the pack's buffer for the
 * dump, which goes back to the pack, or into m_Compiled, which this object owns. m_CompiledHere
 * tells the two apart for Release and Save.
 */
#include "quest/QuestData.h"

#include <cstring>

#include "quest/Level.h"
#include "quest/Quest.h"
#include "quest/QuestBuilder.h"
#include "quest/QuestCompiler.h"
#include "quest/QuestImage.h"
#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/sys/SafeSave.h"

namespace qe {

CQuestData::~CQuestData() { Release(); }

void CQuestData::Release() {
  // Only a pack buffer goes back to the pack; clearing and shrinking the vector frees a compiled
  // image.
  if (m_Image && !m_CompiledHere) vq::misc::g_GamePack::Instance().Release(m_Image);
  m_Image = nullptr;
  m_Size = 0;
  m_CompiledHere = false;
  m_Compiled.clear();
  m_Compiled.shrink_to_fit();
}

void CQuestData::Load() {
  Release();
  vq::misc::CGamePack& pack = vq::misc::g_GamePack::Instance();
  vq::u32 size = 0;
  if (const void* dump = pack.GetFile(DumpFile, &size)) {
    vq::u32 magic = 0;
    // A dump shorter than four bytes keeps magic 0, which never equals Magic, so it is refused.
    if (size >= sizeof(magic)) std::memcpy(&magic, dump, sizeof(magic));
    if (magic != questimage::Magic) {
      pack.Release(dump);
      vq::diag::message::ShowA("Error", "quest.bindump has incompatible version.");
      return;
    }
    // The pack's buffer is kept as it is until Release.
    m_Image = static_cast<const vq::u8*>(dump);
    m_Size = size;
    return;
  }
  Compile();
}

bool CQuestData::Compile() {
  Release();
  vq::core::CSettingsGroup document;
  // An unreadable quest file, or one of another kind, is logged by the reader and compiles to
  // the magic alone.
  const bool read = vq::core::CSettings::LoadXml(document, CQuest::QuestFile, CQuest::QuestRootNames);
  m_Compiled = CompileQuest(document);
  // m_Image points into m_Compiled, so it stays valid only until the next Release.
  m_Image = m_Compiled.data();
  m_Size = static_cast<vq::u32>(m_Compiled.size());
  m_CompiledHere = true;
  return read;
}

CLevel* CQuestData::CreateLevel(const char* _id) const {
  if (!m_Image) return nullptr;
  return BuildLevel(m_Image, m_Size, _id);
}

bool CQuestData::Save() const {
  if (!m_Image || !m_CompiledHere) return false;
  if (vq::misc::sys::SaveFileSafely(DumpFile, m_Image, m_Size)) return true;
  VQ_LOG("quest", vq::diag::LogError, "Cannot write %s", DumpFile);
  return false;
}

CQuestData& g_QuestData::Instance() {
  static CQuestData* data = new CQuestData();  // levels may be built until the process ends
  return *data;
}

}  // namespace qe
