// The process's audio manager (on OpenAL Soft's null device in tests) with the sounds of a
// sounds.xml text declared; the callers write the sounds' files into the working folder.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/WorkingFolder.h"
#include "vq/core/AudioManager.h"
#include "vq/sound/SoundDeclarationsLoader.h"

namespace k47test {

inline vq::core::CAudioManager* StartAudioWithSounds(const WorkingFolder& _folder, const std::string& _soundsXml) {
  _folder.Put("properties/sounds.xml", _soundsXml);
  vq::core::CAudioManager* audio = vq::core::CAudioManager::Instance();
  EXPECT_TRUE(audio->IsAudioAvailable());
  vq::sound::CSoundDeclarations declarations;
  declarations.Load();
  audio->AddItem(declarations);
  declarations.Release();
  return audio;
}

}  // namespace k47test
