// Compares the case mappings and the numeric property with CPython, code point by code point,
// over the characters that CPython's Unicode tables know (ICU may know a newer version).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base/unicode.hpp"
#include "engine/base/tests/differential/cpython.hpp"

namespace {

namespace fs = std::filesystem;

// One line per assigned code point: code, upper, capitalize (the title mapping of a lone
// character), lower, isnumeric; mappings as hexadecimal code points joined with ".".
const char* kScript = R"PY(
import sys, unicodedata
def hx(s):
    return '.'.join('%x' % ord(c) for c in s)
out = []
for cp in range(0x110000):
    if 0xD800 <= cp <= 0xDFFF:
        continue
    c = chr(cp)
    if unicodedata.category(c) == 'Cn':
        continue
    out.append('%x %s %s %s %d' % (cp, hx(c.upper()), hx(c.capitalize()), hx(c.lower()), c.isnumeric()))
with open(sys.argv[1], encoding='utf-8') as f:
    for s in f.read().split('\n')[:-1]:
        out.append(hx(s.lower()))
sys.stdout.write('\n'.join(out) + '\n')
)PY";

// Spells a UTF-8 text as its hexadecimal code points joined with '.', the form the script's hx
// writes, so both sides compare as plain strings. An empty text gives an empty string, just as hx
// of an empty mapping does.
std::string hex_code_points(const std::string& text) {
  std::string out;
  char buf[16];
  for (std::size_t pos = 0; pos < text.size();) {
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(uni::next_code_point(text, pos)));
    if (!out.empty()) out += '.';
    out += buf;
  }
  return out;
}

// The script's output is one table line per assigned code point, with surrogates and unassigned
// ones skipped. After those come one lowered line per sigma text, in the order the texts file
// lists them. The split at table_size below depends on that order.
TEST(UnicodeDifferential, CaseMappingsAndNumericAgreeWithCPython) {
  if (!ov_testing::python_available()) GTEST_SKIP() << "python3 is not available";

  // Texts that exercise the final form of sigma (word ends, marks, digits, soft hyphen).
  const std::vector<std::string> sigma_texts = {"ΑΣ",  "ΑΣ.",  "Α.Σ", "ΑΣΑ", "ΑΣ\u0308", "Α\u0308Σ", "Σ",
                                                "ΑΣ'Α", "1Σ", "ΑΣ1", "ΑΣ\u00adΒ", "ΟΔΟΣ ΟΔΟΣ", "ΣΑΣ ΣΑ"};

  // The folder name carries the process id, so test processes running at once never share the
  // script or the input file.
  const fs::path dir = fs::temp_directory_path() / ("ov_unicode_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "oracle.py";
  const fs::path texts = dir / "texts.txt";
  std::ofstream(script) << kScript;
  {
    // Binary mode writes the UTF-8 bytes and each '\n' as they are. The script reads the file as
    // UTF-8 and drops the empty piece after the last newline.
    std::ofstream out(texts, std::ios::binary);
    for (const std::string& t : sigma_texts) out << t << '\n';
  }
  const std::string output = ov_testing::run_python(script, texts);
  fs::remove_all(dir);

  std::vector<std::string> lines;
  {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  // There must be more lines than sigma texts, so that table_size is at least one and the
  // subtraction below cannot wrap.
  ASSERT_GT(lines.size(), sigma_texts.size());
  const std::size_t table_size = lines.size() - sigma_texts.size();

  std::size_t checked = 0;
  std::vector<std::string> diffs;
  for (std::size_t i = 0; i < table_size; ++i) {
    std::istringstream fields(lines[i]);
    std::string cp_hex, upper, title, lower;
    int numeric = 0;
    ASSERT_TRUE(fields >> cp_hex >> upper >> title >> lower >> numeric) << lines[i];
    ++checked;
    const auto c = static_cast<char32_t>(std::stoul(cp_hex, nullptr, 16));
    std::string one;
    uni::append_utf8(one, c);
    std::string our_title;
    uni::append_title_case(our_title, c);
    std::string our_lower;
    uni::append_lower_case(our_lower, c);
    // Lower case is checked twice. append_lower_case maps the lone character, and to_lower maps a
    // one-character string, where context rules such as final sigma still run. Both must match
    // Python's lower().
    const std::string got[] = {hex_code_points(uni::to_upper(one)), hex_code_points(our_title),
                               hex_code_points(our_lower), hex_code_points(uni::to_lower(one))};
    const std::string want[] = {upper, title, lower, lower};
    const char* what[] = {"upper", "title", "lower", "to_lower"};
    for (int k = 0; k < 4; ++k) {
      if (got[k] != want[k]) diffs.push_back(cp_hex + " " + what[k] + ": ours " + got[k] + ", CPython " + want[k]);
    }
    // Python gives isnumeric as 0 or 1, so any nonzero field counts as numeric.
    if (uni::is_numeric(c) != (numeric != 0)) diffs.push_back(cp_hex + " numeric");
  }
  // Only these whole texts test final sigma, whose lower form depends on its neighbours; a lone
  // character never shows that.
  for (std::size_t i = 0; i < sigma_texts.size(); ++i) {
    const std::string got = hex_code_points(uni::to_lower(sigma_texts[i]));
    if (got != lines[table_size + i]) {
      diffs.push_back(sigma_texts[i] + " lower: ours " + got + ", CPython " + lines[table_size + i]);
    }
  }
  // Far more than 100000 table lines shows that CPython's full tables were read, not a short or
  // cut-off output.
  EXPECT_GT(checked, 100000u);
  // At most 40 differences are reported one by one; the count of all of them follows.
  for (std::size_t i = 0; i < diffs.size() && i < 40; ++i) ADD_FAILURE() << diffs[i];
  EXPECT_TRUE(diffs.empty()) << diffs.size() << " differences";
}

}  // namespace
