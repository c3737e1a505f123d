/*
 * Turns marked-up text into runs of one look each. Parse() walks the text once, sends each
 * candidate tag body to Classify(), and keeps a stack of styles whose top applies to the text
 * being read. Literal text is collected from plain_start and flushed through Append() when a tag
 * is recognised and once more at the end. A body that is no tag is simply left in the pending
 * text, so it comes out as written. Strip() reuses the same walk and drops the styles.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <cctype>

namespace gb::rich_text {
namespace {

// Limit on the body between '<' and '>'. A body of exactly 64 characters still counts, as Parse()
// searches 65 characters for the '>'; a longer one stays literal.
constexpr std::size_t kLongestTag = 64;

// Bytes pass through unsigned char because std::tolower is undefined for negative values, which
// UTF-8 text would give where char is signed.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each opening tag pushes a full copy of the current style with one field changed, so a pop brings
// back both colour and weight together.
struct Style {
  Vec4 color;
  bool bold;
};

// A recognised tag: what it does to the style stack.
enum class TagKind { OpenColor, CloseColor, OpenBold, CloseBold, Ignored, NotATag };

// Sets `color` only for a "color=" body. The tag is matched in lower case, but the value is cut
// from the original body, as ParseColor() ignores case itself.
TagKind Classify(std::string_view body, std::optional<Vec4>& color) {
  const std::string lower = Lower(body);
  if (lower.rfind("color=", 0) == 0) {
    std::string_view value = body.substr(6);
    // Quotes must match and be two separate characters; the size test keeps a lone quote from
    // being taken as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    color = ParseColor(value);
    // An unknown or empty colour makes the whole tag literal text, so Parse() may read *color
    // without a check whenever the kind is OpenColor.
    return color ? TagKind::OpenColor : TagKind::NotATag;
  }
  if (lower == "/color") return TagKind::CloseColor;
  if (lower == "b") return TagKind::OpenBold;
  if (lower == "/b") return TagKind::CloseBold;
  if (lower == "i" || lower == "/i" || lower == "/size") return TagKind::Ignored;
  // Needs at least one character after "size=", all digits or dots: "size=20" is dropped from the
  // text, "size=big" stays visible.
  if (lower.rfind("size=", 0) == 0 && lower.size() > 5 && std::all_of(lower.begin() + 5, lower.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
      })) {
    return TagKind::Ignored;
  }
  return TagKind::NotATag;
}

void Append(std::vector<TextRun>& runs, std::string_view text, const Style& style) {
  if (text.empty()) return;
  // Joins text split only by tags that changed nothing: "a<i>b</i>" arrives as "a" and "b" but
  // gives the single run "ab".
  if (!runs.empty() && runs.back().color == style.color && runs.back().bold == style.bold) {
    runs.back().text.append(text);
    return;
  }
  runs.push_back(TextRun{std::string(text), style.color, style.bold});
}

}  // namespace

std::optional<Vec4> ParseColor(std::string_view name) {
  if (!name.empty() && name.front() == '#') {
    const std::string_view hex = name.substr(1);
    // Both accepted lengths are even, so hex[i + 1] below is always in range.
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 1 and is overwritten only by an eight-digit colour. "#ff8000" gives 255/255,
    // 128/255, 0 and alpha 1.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int hi = HexDigit(hex[i]);
      const int lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Vec4(channels[0], channels[1], channels[2], channels[3]);
  }
  struct Named {
    const char* name;
    Vec4 color;
  };
  static const Named kNames[] = {
      {"red", {1.0f, 0.0f, 0.0f, 1.0f}},     {"green", {0.0f, 0.5f, 0.0f, 1.0f}},
      {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},    {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
      {"black", {0.0f, 0.0f, 0.0f, 1.0f}},   {"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
      {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},    {"aqua", {0.0f, 1.0f, 1.0f, 1.0f}},
      {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}}, {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
      {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},    {"orange", {1.0f, 0.65f, 0.0f, 1.0f}},
      {"purple", {0.5f, 0.0f, 0.5f, 1.0f}},  {"brown", {0.65f, 0.16f, 0.16f, 1.0f}},
      {"lime", {0.0f, 1.0f, 0.0f, 1.0f}},    {"navy", {0.0f, 0.0f, 0.5f, 1.0f}},
      {"teal", {0.0f, 0.5f, 0.5f, 1.0f}},    {"olive", {0.5f, 0.5f, 0.0f, 1.0f}},
      {"maroon", {0.5f, 0.0f, 0.0f, 1.0f}},  {"silver", {0.75f, 0.75f, 0.75f, 1.0f}},
  };
  const std::string lower = Lower(name);
  for (const auto& n : kNames) {
    if (lower == n.name) return n.color;
  }
  return std::nullopt;
}

std::vector<TextRun> Parse(std::string_view text, const Vec4& base) {
  std::vector<TextRun> runs;
  // The bottom entry is the base style and is never popped, so stack.back() is always valid.
  std::vector<Style> stack{{base, false}};
  std::size_t plain_start = 0;
  std::size_t i = 0;
  std::size_t next_close = 0;  // the first '>' after i, found again only once i passes it
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    // Only this far ahead can a tag end: the longest one ("color='#rrggbbaa'" and the
    // like) is far shorter. Looking no further keeps a long text full of '<' (a pasted
    // chat line) linear instead of scanning and copying the rest of it for every '<'.
    if (next_close != std::string_view::npos && next_close <= i) next_close = text.find('>', i + 1);
    // No '>' remains, so nothing further can be a tag; the rest is flushed as literal text after
    // the loop.
    if (next_close == std::string_view::npos) break;
    const std::size_t close = text.substr(i + 1, kLongestTag + 1).find('>');
    if (close == std::string_view::npos) {
      ++i;
      continue;
    }
    std::optional<Vec4> color;
    const TagKind kind = Classify(text.substr(i + 1, close), color);
    // Steps past this '<' alone, since a real tag may start inside the rejected body: in "<<b>"
    // the first body is "<b", and the next step finds "<b>".
    if (kind == TagKind::NotATag) {
      ++i;
      continue;
    }
    // Flushed before the stack changes, so text ahead of the tag keeps the style it was written
    // under.
    Append(runs, text.substr(plain_start, i - plain_start), stack.back());
    Style next = stack.back();
    switch (kind) {
      case TagKind::OpenColor:
        next.color = *color;
        stack.push_back(next);
        break;
      case TagKind::OpenBold:
        next.bold = true;
        stack.push_back(next);
        break;
      case TagKind::CloseColor:
      case TagKind::CloseBold:
        // A closing tag without its opening one is dropped; the base style stays.
        if (stack.size() > 1) stack.pop_back();
        break;
      default: break;
    }
    // `close` counts from the character after '<'. For "<b>" at 0 it is 1, so reading goes on at
    // 3.
    i = i + 1 + close + 1;
    plain_start = i;
  }
  Append(runs, text.substr(plain_start), stack.back());
  return runs;
}

std::string Strip(std::string_view text) {
  std::string out;
  for (const TextRun& run : Parse(text, Vec4(1.0f))) out += run.text;
  return out;
}

}  // namespace gb::rich_text
