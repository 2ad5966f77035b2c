/*
 * Turns the text of an RSS feed into an Appcast by reacting to XML events. parse hands an
 * AppcastReader to readXmlEvents; the reader follows the element depth, collects text between
 * beginField and endField, and gathers an item in pending_ until its end tag. finishItem then
 * picks the enclosure and settles the versions, since elements and enclosures may come in any
 * order. parse looks at the outcome last, so items from a feed that broke off are discarded.
 */
#include <charconv>
#include <memory>
#include <string>

#include "platform/update/appcast.h"
#include "platform/update/update_error.h"
#include "platform/xml/expat_reader.h"

namespace vf::update {

namespace {

// Expat reports a namespaced name as "<uri><separator><local>"; the separator is a character
// that cannot occur in XML text.
constexpr char namespaceSeparator = '\x01';
// Elements are matched by this URI and not by the prefix a feed binds to it, so the string must
// stay exactly as feeds write it.
constexpr std::string_view sparkleNamespace = "http://www.andymatuschak.org/xml-namespaces/sparkle";

// Both views point into the name given to splitName, so use the value within the callback and do
// not store it.
struct QualifiedName {
  std::string_view uri;
  std::string_view local;

  bool is(std::string_view inUri, std::string_view name) const {
    return uri == inUri && local == name;
  }
};

QualifiedName splitName(const char* name) {
  std::string_view text(name);
  std::size_t separator = text.find(namespaceSeparator);
  // A name without a separator has no namespace; its empty uri is what `is({}, "item")` matches
  // for plain RSS elements.
  if (separator == std::string_view::npos) return {{}, text};
  return {text.substr(0, separator), text.substr(separator + 1)};
}

std::string trimmed(std::string_view text) {
  constexpr std::string_view space = " \t\r\n";
  std::size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(space);
  // For " 1.2\n" first is 1 and last is 3, so three characters are kept.
  return std::string(text.substr(first, last - first + 1));
}

// Turns an empty text into none, so that a blank version element does not hide the enclosure's
// attribute in finishItem.
std::optional<std::string> nonEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The field whose text is being collected. `none` also means that no text is wanted, which
// startElement, characters and endElement test.
enum class Field {
  none,
  channelTitle,
  title,
  link,
  pubDate,
  description,
  version,
  shortVersionString,
  releaseNotesLink
};

// Depths of the elements this reader looks at: <rss> is 1, <channel> 2, <item> 3, its fields 4.
constexpr int channelLevel = 2;
constexpr int itemLevel = 3;
constexpr int fieldLevel = 4;

// The item being read, with its own elements kept apart from its enclosures' attributes so
// that an element wins whatever the order.
struct PendingItem {
  AppcastItem item;
  std::optional<std::string> versionElement;
  std::optional<std::string> shortVersionElement;
  // Kept until the item ends, because the choice among them depends on their `os` values.
  std::vector<AppcastEnclosure> enclosures;
};

class AppcastReader : public xml::XmlEventSink {
 public:
  Appcast& result() { return result_; }

  void startElement(const char* rawName, const char** attributes) override {
    // Counted before any return below, because endElement takes one off for each end tag; skipping
    // an element here would shift all later depths.
    ++depth_;
    QualifiedName name = splitName(rawName);
    if (depth_ == 1) {
      if (!name.is({}, "rss")) {
        fail("The update feed is not an RSS document (its root element is <" +
             std::string(name.local) + ">).");
      }
      return;
    }
    if (field_ != Field::none) return;  // markup inside a field counts as its text
    if (depth_ == channelLevel) {
      // A sibling of <channel> sets this to false, so its children at item level are ignored.
      inChannel_ = name.is({}, "channel");
    } else if (inChannel_ && depth_ == itemLevel) {
      if (name.is({}, "item")) {
        pending_.emplace();
      } else if (name.is({}, "title")) {
        beginField(Field::channelTitle);
      }
    } else if (pending_ && depth_ == fieldLevel) {
      startItemChild(name, attributes);
    }
  }

  void endElement(const char*) override {
    // depth_ is still the level of the closing element here. In an item's <title>A
    // <b>B</b></title>, </b> closes at 5 and is passed over, and </title> closes at 4 and ends the
    // field as "A B".
    if (field_ != Field::none && depth_ == fieldDepth_) endField();
    if (pending_ && depth_ == itemLevel) finishItem();
    if (depth_ == channelLevel) inChannel_ = false;
    --depth_;
  }

  void characters(std::string_view text) override {
    // Appended, since the parser may deliver one text in several pieces.
    if (field_ != Field::none) text_.append(text);
  }

  [[noreturn]] void fail(std::string message) {
    throw UpdateError(UpdateError::Kind::malformedFeed, std::move(message));
  }

 private:
  void startItemChild(const QualifiedName& name, const char** attributes) {
    if (name.uri.empty()) {
      if (name.local == "title") return beginField(Field::title);
      if (name.local == "link") return beginField(Field::link);
      if (name.local == "pubDate") return beginField(Field::pubDate);
      if (name.local == "description") return beginField(Field::description);
      if (name.local == "enclosure") return readEnclosure(attributes);
    } else if (name.uri == sparkleNamespace) {
      if (name.local == "version") return beginField(Field::version);
      if (name.local == "shortVersionString") return beginField(Field::shortVersionString);
      if (name.local == "releaseNotesLink") return beginField(Field::releaseNotesLink);
    }
  }

  void readEnclosure(const char** attributes) {
    AppcastEnclosure enclosure;
    // Names and values alternate in the array, and a null pointer ends it.
    for (const char** pair = attributes; pair[0] && pair[1]; pair += 2) {
      QualifiedName name = splitName(pair[0]);
      std::string value = trimmed(pair[1]);
      if (name.is({}, "url")) {
        enclosure.url = value;
      } else if (name.is({}, "type")) {
        enclosure.type = value;
      } else if (name.is({}, "length")) {
        std::uint64_t length = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        // The whole value must be a number that fits: "123 KB", "-1" and an overflowing value
        // leave `length` empty without failing the feed.
        if (error == std::errc() && end == value.data() + value.size() && !value.empty()) {
          enclosure.length = length;
        }
      } else if (name.is(sparkleNamespace, "version")) {
        enclosure.version = nonEmpty(value);
      } else if (name.is(sparkleNamespace, "shortVersionString")) {
        enclosure.shortVersionString = nonEmpty(value);
      } else if (name.is(sparkleNamespace, "os")) {
        // Kept even when empty, unlike the versions: an empty `os` does not equal "linux", so
        // finishItem passes over that enclosure.
        enclosure.os = value;
      }
    }
    pending_->enclosures.push_back(std::move(enclosure));
  }

  void beginField(Field field) {
    field_ = field;
    // Remembers the level, so that the end tag of nested markup does not end the field.
    fieldDepth_ = depth_;
    text_.clear();
  }

  void endField() {
    std::string value = trimmed(text_);
    if (field_ == Field::channelTitle) {
      result_.title = std::move(value);
    } else {
      // pending_ is set here: fields other than channelTitle begin in startItemChild, which runs
      // only inside an item, and they close before the item does.
      AppcastItem& item = pending_->item;
      switch (field_) {
        case Field::title:
          item.title = std::move(value);
          break;
        case Field::link:
          item.link = std::move(value);
          break;
        case Field::pubDate:
          item.pubDate = std::move(value);
          break;
        case Field::description:
          item.description = std::move(value);
          break;
        case Field::version:
          pending_->versionElement = nonEmpty(std::move(value));
          break;
        case Field::shortVersionString:
          pending_->shortVersionElement = nonEmpty(std::move(value));
          break;
        case Field::releaseNotesLink:
          item.releaseNotesLink = nonEmpty(std::move(value));
          break;
        // Neither value gets here: endElement does not call this for `none`, and channelTitle is
        // handled above.
        case Field::none:
        case Field::channelTitle:
          break;
      }
    }
    field_ = Field::none;
    text_.clear();
  }

  // Keeps the item unless every enclosure it has names another system.
  void finishItem() {
    PendingItem& pending = *pending_;
    for (AppcastEnclosure& enclosure : pending.enclosures) {
      // The first enclosure that names no system or names "linux" wins. With "macos" first and
      // "linux" second, the second is taken.
      if (!enclosure.os || equalsIgnoringCase(*enclosure.os, "linux")) {
        pending.item.enclosure = std::move(enclosure);
        break;
      }
    }
    // An item without any enclosure is kept too; one whose enclosures were all passed over is
    // dropped.
    if (pending.item.enclosure || pending.enclosures.empty()) {
      AppcastItem& item = pending.item;
      // Points into `item`, so it must be used before `item` is moved into the result.
      const AppcastEnclosure* enclosure = item.enclosure ? &*item.enclosure : nullptr;
      // An element "42" beats an attribute "41"; the attribute counts only when the element is
      // absent or blank.
      item.version = pending.versionElement ? pending.versionElement
                                            : (enclosure ? enclosure->version : std::nullopt);
      item.shortVersionString = pending.shortVersionElement
                                    ? pending.shortVersionElement
                                    : (enclosure ? enclosure->shortVersionString : std::nullopt);
      result_.items.push_back(std::move(item));
    }
    pending_.reset();
  }

  Appcast result_;
  int depth_ = 0;
  bool inChannel_ = false;
  std::optional<PendingItem> pending_;
  Field field_ = Field::none;
  int fieldDepth_ = 0;
  std::string text_;
};

}  // namespace

Appcast AppcastParser::parse(std::string_view xml) {
  // Checked before any parsing; a feed of exactly 1048576 bytes is still accepted.
  if (xml.size() > maximumFeedBytes) {
    throw UpdateError(UpdateError::Kind::feedTooLarge, "The update feed is larger than 1 MiB (" +
                                                           std::to_string(xml.size()) + " bytes).");
  }
  AppcastReader reader;
  const xml::XmlEventOutcome outcome =
      xml::readXmlEvents(xml, reader, {.namespaceSeparator = namespaceSeparator});
  // Any entity declaration ends the parse: feeds need none, and refusing them is what keeps
  // nested-entity expansion and external entities out.
  if (outcome.declaredEntity) {
    throw UpdateError(UpdateError::Kind::malformedFeed,
                      "The update feed declares the XML entity \u201C" + *outcome.declaredEntity +
                          "\u201D; feeds with entity declarations are not read.");
  }
  // Comes after the entity check, so a feed refused for an entity gets the message that names it
  // and not this general one.
  if (!outcome.complete) {
    throw UpdateError(UpdateError::Kind::malformedFeed,
                      "The update feed is not well-formed XML: " + outcome.description + " (line " +
                          std::to_string(outcome.line) + ", column " +
                          std::to_string(outcome.column) + ").");
  }
  // result() gives a reference to the reader's member, so without the move the whole list would be
  // copied.
  return std::move(reader.result());
}

}  // namespace vf::update
