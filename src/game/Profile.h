// One player: the name as entered, the guid that keys the player's options, achievements and
// save file, and the progress values the scripts keep and give their meaning.
#pragma once
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "vq/misc/RefCountedObj.h"

namespace vq::core {
class CSettingsGroup;
}
namespace vq::misc {
class CXmlElement;
}

namespace k47 {

// Counted: a profile the manager deleted lives on, detached, while a script still holds it.
class CProfile : public vq::misc::CRefCountedObj {
 public:
  enum GameStepType { GameStepTypeLevel = 0, GameStepTypeComics = 1 };
  enum LevelStateType { LevelStateTypeNew = 0, LevelStateTypeInGame = 1, LevelStateTypeFinished = 2 };

  // The scripts' profile: empty texts and no guid; it belongs to no manager.
  CProfile();
  // A new player with a fresh guid.
  explicit CProfile(const std::u16string& _name);

  const std::u16string& GetName() const { return m_Name; }
  void SetName(const std::u16string& _name) { m_Name = _name; }
  const std::string& GetGUID() const { return m_Guid; }
  const std::string& GetGameGUID() const { return m_GameGuid; }
  void SetGameGUID(const std::string& _guid) { m_GameGuid = _guid; }
  const std::string& GetStep() const { return m_Step; }
  void SetStep(const std::string& _step) { m_Step = _step; }
  int GetStepType() const { return m_StepType; }
  void SetStepType(int _value) { m_StepType = _value; }
  int GetPointsCount() const { return m_PointsCount; }
  void SetPointsCount(int _value) { m_PointsCount = _value; }
  int GetHintsCount() const { return m_HintsCount; }
  void SetHintsCount(int _value) { m_HintsCount = _value; }
  int GetThermometerPoints() const { return m_ThermometerPoints; }
  void SetThermometerPoints(int _value) { m_ThermometerPoints = _value; }
  int GetAlphaThermometerPoints() const { return m_AlphaThermometerPoints; }
  void SetAlphaThermometerPoints(int _value) { m_AlphaThermometerPoints = _value; }
  int GetLevelState() const { return m_LevelState; }
  void SetLevelState(int _value) { m_LevelState = _value; }
  int GetHintsUseCount() const { return m_HintsUseCount; }
  void SetHintsUseCount(int _value) { m_HintsUseCount = _value; }
  int GetHintsUseFlag() const { return m_HintsUseFlag; }
  void SetHintsUseFlag(int _value) { m_HintsUseFlag = _value; }

  // "<saves folder>/<guid>.sav": the scripts' own save file, which the program never opens.
  std::u16string GetSaveFileName() const;

  // Exact, case-sensitive equality of the name: the key of the manager's searches.
  bool operator==(const std::u16string& _name) const { return m_Name == _name; }

  // The attributes of a "profile" element of "saves.xml", in the file's order.
  void Save(vq::misc::CXmlElement& _element) const;
  void Load(const vq::core::CSettingsGroup& _element);

 private:
  std::u16string m_Name;
  std::string m_Guid;
  std::string m_GameGuid;
  std::string m_Step;
  int m_StepType = -1;  // neither a level nor a comic yet
  int m_PointsCount = 0;
  int m_HintsCount = 0;
  int m_ThermometerPoints = 0;
  int m_AlphaThermometerPoints = 0;
  int m_LevelState = LevelStateTypeNew;
  int m_HintsUseCount = 0;
  int m_HintsUseFlag = 0;
};

using ProfilePtrT = boost::intrusive_ptr<CProfile>;

}  // namespace k47
