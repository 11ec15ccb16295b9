// The text of an INI file as the profile functions see it: every line kept as
// it was, sections and keys found case-insensitively. Internal to platform/kernel.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bfwin {

class IniDocument {
public:
  static IniDocument Parse(std::string_view utf8);
  std::string Serialize() const;

  // The value of a key of the first section of that name, or nullptr.
  const std::string* Find(std::string_view section, std::string_view key) const;
  std::vector<std::string> SectionNames() const;
  // False when there is no such section.
  bool KeyNames(std::string_view section, std::vector<std::string>* keys) const;

  // Each returns whether the text changed.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    Kind kind = Kind::kOther;
    std::string raw;
    std::string name;   // section or key name, trimmed
    std::string value;  // trimmed, without surrounding quotes
  };
  struct Section {
    size_t header = 0;
    size_t end = 0;  // one past its last line
    std::unordered_map<std::string, size_t> keys;  // lower-case name -> first line
    std::vector<size_t> keyOrder;
  };

  static Line ParseLine(std::string raw);
  void Reindex();
  std::vector<size_t> SectionsNamed(std::string_view section) const;

  std::vector<Line> m_lines;
  std::string m_eol = "\r\n";
  bool m_bom = false;
  std::vector<Section> m_sections;
  std::unordered_map<std::string, size_t> m_firstSection;  // lower-case name -> index
};

}  // namespace bfwin
