#pragma once
// What one laser-project scene may draw at most: text characters and path points over all its
// elements. A crafted project (a text of millions of characters, text of an enormous size,
// path data that flattens to billions of points) is drawn up to these limits. Each limit, the
// first time it is reached, is noted once through the budget's callback, which gives the line
// the format's own way (printed, logged).

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace vf {

inline constexpr std::size_t kMaxSceneTextCharacters = 200'000;
inline constexpr std::size_t kMaxScenePathPoints = 10'000'000;
// Path data flattens to fewer points than this many per character (an arc of 32 points takes
// at least ten characters), so a path whose text is longer than a quarter of the points left
// could exceed them and is not parsed.
inline constexpr std::size_t kMaxPathPointsPerCharacter = 4;
// Path data parsed per scene, over all paths. Data that flattens to few points (a long run of
// moves) costs parsing but no points, and a package may point many paths at one stored entry.
inline constexpr std::size_t kMaxScenePathDataCharacters = std::size_t{256} << 20;
// Glyph curves are flattened to a fixed tolerance, so a glyph's vertices grow about as the
// square root of its size (up to the flattening's cap of pieces per curve): text of up to this
// many points costs one character of the budget a character, larger text
// ceil(sqrt(size / this)) characters.
inline constexpr double kTextPointsAtCharacterCost = 100;

// What one character of text of `fontSize` points costs of the text budget: 1 up to
// kTextPointsAtCharacterCost points and for sizes that are not finite or not positive (drawn
// at the default size), more for larger text; at most kMaxSceneTextCharacters + 1.
std::size_t textCharacterCost(double fontSize);

class LaserSceneBudget {
 public:
  // Receives "text limit of N characters reached — further text is cut", "path limit of N
  // points reached — further paths are left out" and "path data limit of N characters reached
  // — further paths are left out", each at most once.
  using LimitNote = std::function<void(const std::string& line)>;

  explicit LaserSceneBudget(LimitNote note = {})
      : LaserSceneBudget(kMaxSceneTextCharacters, kMaxScenePathPoints, std::move(note)) {}
  LaserSceneBudget(std::size_t textCharacters, std::size_t pathPoints, LimitNote note = {},
                   std::size_t pathDataCharacters = kMaxScenePathDataCharacters)
      : note_(std::move(note)),
        textLimit_(textCharacters),
        pointLimit_(pathPoints),
        pathDataLimit_(pathDataCharacters),
        textLeft_(textCharacters),
        pointsLeft_(pathPoints),
        pathDataLeft_(pathDataCharacters) {}

  // How many of `wanted` characters of text of `fontSize` points may still be drawn; each
  // takes textCharacterCost(fontSize) of the characters left.
  std::size_t takeTextCharacters(std::size_t wanted, double fontSize);
  // The text element's string as drawn (uppercased when `uppercase`), cut to the prefix of code
  // points that may still be drawn; empty, taking nothing, for text that is only white space,
  // and empty when none may be drawn.
  std::string takeText(const std::string& text, bool uppercase, double fontSize);
  // Whether path data of this many characters may be parsed; when it may, the characters are
  // taken from the path data left.
  bool allowsPathData(std::size_t characters);
  // Whether `count` more points may be drawn; when they may, they are taken.
  bool takePathPoints(std::size_t count);

  std::size_t textCharactersLeft() const { return textLeft_; }
  std::size_t pathPointsLeft() const { return pointsLeft_; }

 private:
  // Hands `line` to the note unless `noted` says it went already.
  void noteOnce(bool& noted, const std::string& line);
  void noteTextLimit();
  void notePointLimit();
  void notePathDataLimit();

  LimitNote note_;
  std::size_t textLimit_;
  std::size_t pointLimit_;
  std::size_t pathDataLimit_;
  std::size_t textLeft_;
  std::size_t pointsLeft_;
  std::size_t pathDataLeft_;
  bool textNoted_ = false;
  bool pointsNoted_ = false;
  bool pathDataNoted_ = false;
};

}  // namespace vf
