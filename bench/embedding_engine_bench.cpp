// The embedding engine on an encoder of real size (the shape of a MiniLM-class
// sentence encoder: BERT, 6 layers, hidden 384, 12 heads, intermediate 1,536,
// the 30,522-token BERT uncased vocabulary; random weights), in tokens per
// second: ai_embed over 400 sentences of real text and a backfill of 1,000
// knowledge nodes, each with one intra-op thread (ONNX Runtime's default,
// which the engine used before) and with the threads the engine now chooses;
// and ONNX Runtime's own Node binding on the same model and texts at the same
// thread counts, in the same run. Prints the ratios: ours against the binding
// at equal threads (binding_ratio), the chosen threads against one
// (speedup_vs_one_thread), and how close the vectors are (cosine to the
// binding's, largest difference from one thread's). Tokens per second of
// ai_embed and the binding are the best of three runs.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ai/embedding_engine.h"
#include "ai/ort/intra_op_threads.h"
#include "ai/ort/ort_session.h"
#include "ai/tokenizer/tokenizer.h"
#include "core/db/slot.h"
#include "core/embedder.h"
#include "command_table/calls.h"
#include "support/build_paths.h"
#include "support/real_sentences.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kTexts = 400;
constexpr int kBackfillNodes = 1000;

fs::path encoder_dir() { return testing::bench_model_dir(); }

int chosen_threads() { return ai::intra_op_threads_for(usable_cores()); }

std::string whole_text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

const ai::Tokenizer& bench_tokenizer() {
  static const ai::Tokenizer t = ai::Tokenizer::from_json_text(whole_text_of(encoder_dir() / "tokenizer.json"));
  return t;
}

std::size_t tokens_of(const std::vector<std::string>& texts) {
  std::size_t n = 0;
  for (const auto& text : texts) n += bench_tokenizer().encode(text).ids.size();
  return n;
}

const std::vector<std::string>& bench_texts() {
  static const std::vector<std::string> t = [] {
    auto all = testing::real_sentences();
    all.resize(std::min(all.size(), kTexts));
    return all;
  }();
  return t;
}

// A core whose engine loads the encoder and runs it with `threads` threads.
void use_encoder(testing::TestCore& t, int threads) {
  ai::ModelSearchInputs inputs{encoder_dir().string(), t.data_dir / "cwd", t.data_dir / "bin" / "zelt"};
  set_embedder(*t.core, std::make_shared<ai::EmbeddingEngine>(std::move(inputs), ai::OrtSessionFactory::with_threads(threads)));
}

struct EmbedFigures {
  double tokens_per_s = 0;
  std::vector<EmbeddingVector> vectors;
};
std::map<std::string, EmbedFigures>& embedding_figures() {
  static std::map<std::string, EmbedFigures> f;
  return f;
}
std::string figure_key(const char* what, int threads) { return fmt::format("{}/{}", what, threads); }

double vector_cosine(const EmbeddingVector& a, const EmbeddingVector& b) {
  double dot = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    dot += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  return dot / (std::sqrt(aa) * std::sqrt(bb));
}

void BM_NodeBinding(benchmark::State& state) {
  const int threads = state.range(0) ? static_cast<int>(state.range(0)) : chosen_threads();
  testing::TempDir dir;
  std::ofstream(dir / "texts.json") << nlohmann::json(bench_texts()).dump();
  EmbedFigures f;
  for (auto _ : state) {
    const std::string command = fmt::format(
        "NODE_PATH='{}' '{}' '{}' '{}' '{}' {} '{}'", testing::embedding_reference_modules(), testing::node_program(),
        (fs::path(testing::source_dir()) / "bench" / "reference" / "embed_with_node_binding.js").string(),
        encoder_dir().string(), (dir / "texts.json").string(), threads, (dir / "out.json").string());
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the Node binding failed");
      return;
    }
    const auto out = nlohmann::json::parse(whole_text_of(dir / "out.json"));
    f.tokens_per_s = std::max(f.tokens_per_s, out["tokens"].get<double>() / out["seconds"].get<double>());
    f.vectors.clear();
    for (const auto& v : out["vectors"]) {
      EmbeddingVector e{};
      for (std::size_t i = 0; i < e.size(); ++i) e[i] = v[i].get<float>();
      f.vectors.push_back(e);
    }
  }
  state.counters["threads"] = threads;
  state.counters["tokens_per_s"] = f.tokens_per_s;
  embedding_figures()[figure_key("binding", threads)] = std::move(f);
}

void BM_AiEmbed(benchmark::State& state) {
  const int threads = state.range(0) ? static_cast<int>(state.range(0)) : chosen_threads();
  testing::TestCore t;
  t.setup();
  use_encoder(t, threads);
  const Json args = {{"args", {{"texts", bench_texts()}}}};
  // The first call loads the model and the tokenizer.
  call_sync(*t.core, "ai_embed", Json{{"args", {{"texts", {"warm up"}}}}});
  const std::size_t tokens = tokens_of(bench_texts());
  EmbedFigures f;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    f.vectors = embed_texts(*t.core, bench_texts());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.tokens_per_s = std::max(f.tokens_per_s, static_cast<double>(tokens) / seconds);
  }
  state.counters["threads"] = threads;
  state.counters["tokens_per_s"] = f.tokens_per_s;
  if (auto it = embedding_figures().find(figure_key("binding", threads)); it != embedding_figures().end()) {
    state.counters["binding_ratio"] = f.tokens_per_s / it->second.tokens_per_s;
    double lowest = 1;
    for (std::size_t i = 0; i < f.vectors.size() && i < it->second.vectors.size(); ++i)
      lowest = std::min(lowest, vector_cosine(f.vectors[i], it->second.vectors[i]));
    state.counters["min_cosine_to_binding"] = lowest;
  }
  if (auto one = embedding_figures().find(figure_key("ai_embed", 1)); one != embedding_figures().end() && threads != 1) {
    state.counters["speedup_vs_one_thread"] = f.tokens_per_s / one->second.tokens_per_s;
    double largest = 0;
    for (std::size_t i = 0; i < f.vectors.size(); ++i)
      for (std::size_t d = 0; d < kEmbeddingDimensions; ++d)
        largest = std::max(largest, std::abs(double(f.vectors[i][d]) - one->second.vectors[i][d]));
    state.counters["max_diff_to_one_thread"] = largest;
  }
  embedding_figures()[figure_key("ai_embed", threads)] = std::move(f);
}

// 1,000 nodes with a title and up to 1,500 characters of real text each,
// embedded by embeddings_backfill calls of 256 until none is left.
void BM_Backfill1000Nodes(benchmark::State& state) {
  const int threads = state.range(0) ? static_cast<int>(state.range(0)) : chosen_threads();
  const auto& sentences = testing::real_sentences();
  std::vector<std::pair<std::string, std::string>> nodes;
  for (int i = 0; i < kBackfillNodes; ++i) {
    std::string content;
    for (std::size_t s = i + 1; content.size() < 1500 && s < sentences.size() + i + 1; ++s)
      content += sentences[s % sentences.size()] + " ";
    nodes.emplace_back(sentences[i % sentences.size()].substr(0, 80), content);
  }
  double tokens_per_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testing::TestCore t;
    t.setup();
    use_encoder(t, threads);
    call_sync(*t.core, "ai_embed", Json{{"args", {{"texts", {"warm up"}}}}});
    std::vector<std::string> embedded;
    db::with_database(t->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      for (std::size_t i = 0; i < nodes.size(); ++i)
        conn.run("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES (?1, 'org-1', 'fact', ?2, ?3)",
                 {fmt::format("n{}", i), nodes[i].first, nodes[i].second});
      tx.commit();
    });
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const Answer a = call_sync(*t.core, "embeddings_backfill", Json{{"args", {{"limit", 256}}}});
      if (!a.ok) {
        state.SkipWithError(dump_compact(a.value).c_str());
        return;
      }
      if (a.value["remaining"].get<int>() == 0) break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    db::with_database(t->database(), [&](db::Connection& conn) {
      conn.for_each("SELECT chunk_text FROM kb_embeddings", {}, [&](db::Statement& s) { embedded.push_back(s.text(0)); });
    });
    tokens_per_s = static_cast<double>(tokens_of(embedded)) / seconds;
    state.ResumeTiming();
  }
  state.counters["threads"] = threads;
  state.counters["tokens_per_s"] = tokens_per_s;
  if (auto one = embedding_figures().find(figure_key("backfill", 1)); one != embedding_figures().end() && threads != 1)
    state.counters["speedup_vs_one_thread"] = tokens_per_s / one->second.tokens_per_s;
  embedding_figures()[figure_key("backfill", threads)] = EmbedFigures{tokens_per_s, {}};
}

// 0 stands for the threads the engine chooses.
// The best of three runs each, so that other programs' load weighs less.
BENCHMARK(BM_NodeBinding)->Arg(1)->Arg(0)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AiEmbed)->Arg(1)->Arg(0)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Backfill1000Nodes)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zelt
