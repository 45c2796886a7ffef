/*
 * Ranks index entries for a query and writes the top hits as JSON. Each query word is expanded
 * into weighted vocabulary terms by exact, prefix or small edit-distance match. score_entries
 * sums, per entry, the best posting value of each expanded word and adds a share for exactly
 * matched name words. search_json then adds bonuses for name words, an exact key match or the
 * query found inside the name, re-sorts, and picks a snippet showing a matched word. Equal scores
 * are ordered by key.
 */
#include "engine/reader/search.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <unordered_map>

#include "engine/base/json.hpp"
#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/reader/words.hpp"

namespace reader {

namespace {

// At most 200 code points of the query and 12 of its words are read, and each word keeps at most
// 40 expanded terms.
constexpr std::size_t kQueryChars = 200;
constexpr std::size_t kQueryWords = 12;
constexpr std::size_t kTermsPerWord = 40;
constexpr std::size_t kSnippetChars = 160;

constexpr float kExact = 1.0f;
constexpr float kTypingPrefix = 0.85f;
constexpr float kPrefix = 0.7f;
constexpr float kFuzzyNear = 0.65f;
constexpr float kFuzzyFar = 0.5f;
constexpr float kExactNameShare = 4.0f;
constexpr float kNameMatch = 3.0f;
constexpr float kKeyBonus = 10.0f;
constexpr float kNameBonus = 3.0f;

bool starts_with(std::string_view s, std::string_view prefix) {
  // The test is strict: a word equal to the prefix is not counted, since exact matches are handled
  // first.
  return s.size() > prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// The Levenshtein distance of a and b (each at most kFuzzyChars characters) when it is at most limit;
// a larger value otherwise. Only the band |i - j| <= limit can hold such values, so the rows
// are computed there alone, on the stack: this runs once per vocabulary word.
std::size_t bounded_distance(std::u32string_view a, std::u32string_view b, std::size_t limit) {
  assert(a.size() <= kFuzzyChars && b.size() <= kFuzzyChars);
  const std::size_t over = limit + 1;
  std::array<std::size_t, kFuzzyChars + 1> row;
  std::array<std::size_t, kFuzzyChars + 1> next;
  // The first row holds distances from the empty prefix of a; cells past limit hold the sentinel
  // over, which stands for any distance that is too large.
  for (std::size_t j = 0; j <= b.size() && j <= limit + 1; ++j) row[j] = j <= limit ? j : over;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    const std::size_t from = i > limit ? i - limit : 1;
    const std::size_t to = std::min(b.size(), i + limit);
    next[0] = i <= limit ? i : over;
    // The cells just outside the band are set to over, so the next row reads a sentinel there and
    // not a stale value.
    if (from > 1) next[from - 1] = over;
    bool within = next[0] <= limit;
    for (std::size_t j = from; j <= to; ++j) {
      const std::size_t substitution = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, substitution, over});
      within = within || next[j] <= limit;
    }
    if (to + 1 <= b.size()) next[to + 1] = over;
    // If no cell in this row is within the limit, no later row can be, so the computation stops
    // early; with limit 1, "speed" and "spead" give 1, while "speed" and "spd" give a value above
    // 1.
    if (!within) return over;
    row.swap(next);
  }
  return row[b.size()];
}

bool score_order(const QuestionIndex& index, const EntryScore& a, const EntryScore& b) {
  if (a.score != b.score) return a.score > b.score;
  // Equal scores fall back to ascending key, so the order does not depend on input order.
  return index.entries[a.entry].key < index.entries[b.entry].key;
}

void sort_scores(const QuestionIndex& index, std::vector<EntryScore>& scores) {
  std::stable_sort(scores.begin(), scores.end(),
                   [&](const EntryScore& a, const EntryScore& b) { return score_order(index, a, b); });
}

float term_weight(const QuestionIndex& index, const std::string& word) {
  const auto it = index.term_weights.find(word);
  return it == index.term_weights.end() ? 0.0f : it->second;
}

std::string first_chars(std::string_view text, std::size_t count) {
  // The cut falls on a code point boundary, so no UTF-8 sequence is split.
  return std::string(text.substr(0, uni::byte_offset_of(text, count)));
}

std::string snippet_of(const QuestionIndex& index, std::size_t entry, const std::vector<std::uint32_t>& wanted) {
  const IndexEntry& e = index.entries[entry];
  const std::string* source = &e.fallback;
  // The first snippet row holding any wanted word id is shown; with no match, or no wanted words,
  // the entry's fallback text is used. wanted must be sorted for the binary search.
  if (!wanted.empty()) {
    const auto& rows = index.snippet_words[entry];
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const bool hit = std::any_of(rows[k].begin(), rows[k].end(), [&](std::uint32_t id) {
        return std::binary_search(wanted.begin(), wanted.end(), id);
      });
      if (hit) {
        source = &e.snippets[k];
        break;
      }
    }
  }
  if (uni::code_point_count(*source) <= kSnippetChars) return *source;
  // Longer texts are cut to 160 code points and end in an ellipsis.
  return first_chars(*source, kSnippetChars) + "\u2026";
}

}  // namespace

void append_score_json(std::string& out, float score) {
  // The score is rounded to three decimals, e.g. 2.34567 becomes 2.346.
  const double rounded = std::round(static_cast<double>(score) * 1000.0) / 1000.0;
  num::append_json_number(out, rounded);
}

TermList expand_query_word(const QuestionIndex& index, std::string_view w, bool typing) {
  TermList terms;
  // c counts code points, while the prefix test below compares bytes.
  const std::u32string wide = decode_lenient(w);
  const std::size_t c = wide.size();
  const float prefix = typing ? kTypingPrefix : kPrefix;
  const std::u32string_view wf = std::u32string_view(wide).substr(0, kFuzzyChars);
  // One edit is allowed below 7 code points and two from 7 on.
  const std::size_t limit = c < 7 ? 1 : 2;
  for (std::size_t id = 0; id < index.vocabulary.size(); ++id) {
    const std::string& v = index.vocabulary[id];
    if (v == w) {
      terms.push_back({v, kExact});
      continue;
    }
    // One-character words match only exactly.
    if (c <= 1) continue;
    // A two-character word is widened by prefix only while it is being typed; from 3 code points
    // on it always is. For example, "temperatur" as the last word being typed takes "temperature"
    // at 0.85, and at 0.7 otherwise.
    if (starts_with(v, w) && (c >= 3 || typing)) {
      terms.push_back({v, prefix});
      continue;
    }
    // Fuzzy matching starts at 4 code points and compares the first kFuzzyChars code points with
    // the precomputed fuzzy form. A length gap larger than the limit skips the word before any
    // distance is computed.
    if (c <= 3) continue;
    const std::u32string_view vf = index.fuzzy_forms[id];
    const std::size_t gap = vf.size() > wf.size() ? vf.size() - wf.size() : wf.size() - vf.size();
    if (gap > limit) continue;
    const std::size_t d = bounded_distance(wf, vf, limit);
    if (d <= 1) {
      terms.push_back({v, kFuzzyNear});
    } else if (d == 2 && limit == 2) {
      terms.push_back({v, kFuzzyFar});
    }
  }
  std::stable_sort(terms.begin(), terms.end(), [](const QueryTerm& a, const QueryTerm& b) {
    if (a.weight != b.weight) return a.weight > b.weight;
    return a.term < b.term;
  });
  // Sorting by weight, then term, before the cut keeps the strongest 40 terms, chosen the same way
  // on every run.
  if (terms.size() > kTermsPerWord) terms.resize(kTermsPerWord);
  return terms;
}

std::vector<EntryScore> score_entries(const QuestionIndex& index, const std::vector<TermList>& lists) {
  std::vector<EntryScore> scores;
  const std::size_t n = index.entries.size();
  if (n == 0 || lists.empty()) return scores;
  std::vector<float> total(n, 0.0f);
  std::vector<float> best(n, 0.0f);
  std::vector<std::uint32_t> touched;
  for (const TermList& list : lists) {
    touched.clear();
    for (const QueryTerm& t : list) {
      const auto it = index.word_ids.find(t.term);
      if (it == index.word_ids.end()) continue;
      const float idf = index.id_weights[it->second];
      for (const Posting& p : index.postings[it->second]) {
        // The heaviest field holding the word gives the largest product.
        const float value = (p.weight * t.weight) * idf;
        // best is 0 for every entry at the start of each list, so 0 marks an entry not yet touched
        // by this word. Each word adds only its single best value per entry, so several expansions
        // of one word do not add up.
        if (best[p.entry] == 0.0f) touched.push_back(p.entry);
        best[p.entry] = std::max(best[p.entry], value);
      }
    }
    for (const std::uint32_t e : touched) {
      // best is reset after adding, ready for the next word's list.
      total[e] = total[e] + best[e];
      best[e] = 0.0f;
    }
  }
  for (std::size_t e = 0; e < n; ++e) {
    if (total[e] > 0.0f) scores.push_back({e, total[e]});
  }
  sort_scores(index, scores);
  std::vector<const std::string*> exact;
  for (const TermList& list : lists) {
    for (const QueryTerm& t : list) {
      // Terms of weight 1 or more, that is, exact matches, drive the name share below.
      if (t.weight >= 1.0f) exact.push_back(&t.term);
    }
  }
  if (exact.empty()) return scores;
  for (EntryScore& s : scores) {
    const NameWords& name = index.name_words[s.entry];
    if (!(name.weight > 0.0f)) continue;
    float sum = 0.0f;
    for (const std::string& x : name.words) {
      if (std::any_of(exact.begin(), exact.end(), [&](const std::string* t) { return *t == x; })) {
        sum = sum + term_weight(index, x);
      }
    }
    // The share is 4 times the summed weight of the name words matched exactly, divided by
    // name.weight; entries with no positive name weight get none.
    s.score = s.score + (kExactNameShare * sum) / name.weight;
  }
  sort_scores(index, scores);
  return scores;
}

std::string search_json(std::string_view query, std::size_t limit) {
  const SharedIndex index = shared_question_index();
  return search_json(*index, query, limit);
}

std::string search_json(const engine::ModelPack& pack, std::string_view query, std::size_t limit) {
  const SharedIndex index = shared_question_index(pack);
  return search_json(*index, query, limit);
}

std::string search_json(const QuestionIndex& index, std::string_view query, std::size_t limit) {
  const std::string q = encode_utf8(decode_lenient(query, kQueryChars));
  // typing is true when the query is empty or its last character is not white space, meaning the
  // last word may still be unfinished.
  const bool typing = q.empty() || !uni::is_white_space(decode_lenient(q).back());
  std::vector<std::string> words;
  for (const Token& t : tokenize_question(q)) {
    if (t.kind != TokenKind::Word) continue;
    if (words.size() == kQueryWords) break;
    words.push_back(without_apostrophes(t.lower));
  }
  std::vector<TermList> lists;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string& word = words[k];
    const bool last = k + 1 == words.size() && typing;
    // Stop words are dropped, except a last word still being typed, which may be the start of a
    // longer word.
    if (is_stop_word(word) && !last) continue;
    lists.push_back(expand_query_word(index, normalise_word(word), last));
    // A hyphenated word is also expanded part by part, for each part of at least 2 bytes, never as
    // typing; "heat-capacity" gives lists for the whole word, for "heat" and for "capacity".
    if (word.find('-') == std::string::npos) continue;
    std::size_t from = 0;
    while (from <= word.size()) {
      std::size_t to = word.find('-', from);
      if (to == std::string::npos) to = word.size();
      if (to - from >= 2) lists.push_back(expand_query_word(index, normalise_word(word.substr(from, to - from)), false));
      from = to + 1;
    }
  }
  std::vector<EntryScore> hits = score_entries(index, lists);
  // No hits, or a limit of zero, gives an empty JSON array.
  if (hits.empty() || limit == 0) return "[]";

  // Each term's highest weight across all lists; the keys view strings held in lists, which
  // outlive this map.
  std::unordered_map<std::string_view, float> heaviest;
  for (const TermList& list : lists) {
    for (const QueryTerm& t : list) {
      auto [it, fresh] = heaviest.emplace(t.term, t.weight);
      if (!fresh) it->second = std::max(it->second, t.weight);
    }
  }
  const std::string lq = uni::to_lower(uni::trim_white_space(q));
  std::string lq_key = lq;
  // Spaces become underscores, so a query such as "ideal gas" can equal a key "ideal_gas" without
  // regard to case.
  std::replace(lq_key.begin(), lq_key.end(), ' ', '_');
  const std::size_t lq_chars = uni::code_point_count(lq);
  for (EntryScore& hit : hits) {
    const NameWords& name = index.name_words[hit.entry];
    if (!name.words.empty()) {
      float sum = 0.0f;
      for (const std::string& x : name.words) {
        const auto it = heaviest.find(x);
        sum = sum + (it == heaviest.end() ? 0.0f : it->second);
      }
      // Adds 3 times the mean heaviest weight over the name words, so a name matched exactly in
      // full gains 3.
      hit.score = hit.score + (kNameMatch * sum) / static_cast<float>(name.words.size());
    }
    if (lq.empty()) continue;
    const IndexEntry& e = index.entries[hit.entry];
    // An exact key match gives 10; otherwise, a query of more than 2 code points found inside the
    // lowercased name gives 3. The two bonuses never add up.
    if (uni::to_lower(e.key) == lq_key) {
      hit.score = hit.score + kKeyBonus;
    } else if (lq_chars > 2 && uni::to_lower(e.name).find(lq) != std::string::npos) {
      hit.score = hit.score + kNameBonus;
    }
  }
  sort_scores(index, hits);

  std::vector<std::uint32_t> wanted;
  for (const auto& [term, weight] : heaviest) {
    if (const auto it = index.word_ids.find(std::string(term)); it != index.word_ids.end()) wanted.push_back(it->second);
  }
  // Sorted for the binary searches in snippet_of.
  std::sort(wanted.begin(), wanted.end());

  // The JSON array is written by hand with escaped strings, listing at most limit hits.
  std::string out = "[";
  const std::size_t count = std::min(limit, hits.size());
  for (std::size_t k = 0; k < count; ++k) {
    const IndexEntry& e = index.entries[hits[k].entry];
    if (k > 0) out += ',';
    out += "{\"key\":";
    json::write_json_string(out, e.key);
    out += ",\"name\":";
    json::write_json_string(out, e.name);
    out += ",\"kind\":";
    json::write_json_string(out, kind_text(e.kind));
    out += ",\"topic\":";
    json::write_json_string(out, e.topic);
    out += ",\"score\":";
    append_score_json(out, hits[k].score);
    out += ",\"snippet\":";
    json::write_json_string(out, snippet_of(index, hits[k].entry, wanted));
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace reader
