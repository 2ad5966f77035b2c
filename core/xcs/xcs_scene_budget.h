#pragma once
// What one XCS scene may draw at most: text characters and path points over all its elements.
// A crafted project (a text of millions of characters, path data that flattens to billions of
// points) is drawn up to these limits; each limit, once reached, prints one line.

#include <cstddef>
#include <string_view>

namespace vf {

inline constexpr std::size_t kMaxSceneTextCharacters = 200'000;
inline constexpr std::size_t kMaxScenePathPoints = 10'000'000;
// Path data flattens to fewer points than this many per character (an arc of 32 points takes
// at least ten characters), so a path whose text is longer than a quarter of the points left
// could exceed them and is not parsed.
inline constexpr std::size_t kMaxPathPointsPerCharacter = 4;

class XCSSceneBudget {
 public:
  XCSSceneBudget() = default;
  XCSSceneBudget(std::size_t textCharacters, std::size_t pathPoints)
      : textLimit_(textCharacters),
        pointLimit_(pathPoints),
        textLeft_(textCharacters),
        pointsLeft_(pathPoints) {}

  // How many of `wanted` characters of text may still be drawn.
  std::size_t takeTextCharacters(std::size_t wanted);
  // Whether path data of this many characters may be parsed.
  bool allowsPathData(std::size_t characters);
  // Whether `count` more points may be drawn; when they may, they are taken.
  bool takePathPoints(std::size_t count);

  std::size_t textCharactersLeft() const { return textLeft_; }
  std::size_t pathPointsLeft() const { return pointsLeft_; }

 private:
  void noteTextLimit();
  void notePointLimit();

  std::size_t textLimit_ = kMaxSceneTextCharacters;
  std::size_t pointLimit_ = kMaxScenePathPoints;
  std::size_t textLeft_ = kMaxSceneTextCharacters;
  std::size_t pointsLeft_ = kMaxScenePathPoints;
  bool textNoted_ = false;
  bool pointsNoted_ = false;
};

}  // namespace vf
