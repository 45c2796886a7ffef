// The question reader and the search over the model's questions: any text gives a reply.
#include "engine/reader/question.hpp"
#include "engine/reader/search.hpp"
#include "fuzz/fuzz_text.hpp"
#include "model/core/model.hpp"

// The model and its question index load once, before the first timed input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)reader::read_question(cmb::get_model(), "warm up");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  if (!fuzz::usable_text(text)) return 0;
  const engine::ModelPack& model = cmb::get_model();
  (void)reader::read_question(model, text);
  if (reader::search_json(model, text, 5).empty()) fuzz::broken("empty search reply");
  return 0;
}
