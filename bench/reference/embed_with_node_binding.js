// The embedding benchmark's reference: the same model run by ONNX Runtime's
// own Node binding, the ids from the reference tokenizers library, the token
// vectors mean-pooled by the mask and normalised as the engine does, with
// `threads` intra-op threads that sleep when idle, as the engine's do. Times
// the texts after one warm-up run and writes {"seconds", "tokens", "vectors"}
// to OUTPUT_JSON.
// Usage: node embed_with_node_binding.js MODEL_DIR TEXTS_JSON THREADS OUTPUT_JSON
'use strict';
const fs = require('fs');
const path = require('path');
const ort = require('onnxruntime-node');
const { Tokenizer } = require('@anush008/tokenizers');

const DIMENSIONS = 384;

function pooled(values, mask) {
  const out = new Float32Array(DIMENSIONS);
  let count = 0;
  for (let t = 0; t < mask.length; ++t) {
    const m = mask[t];
    count += m;
    for (let d = 0; d < DIMENSIONS; ++d) out[d] += values[t * DIMENSIONS + d] * m;
  }
  if (count > 0) for (let d = 0; d < DIMENSIONS; ++d) out[d] /= count;
  let squares = 0;
  for (let d = 0; d < DIMENSIONS; ++d) squares += out[d] * out[d];
  if (squares > 0) {
    const length = Math.sqrt(squares);
    for (let d = 0; d < DIMENSIONS; ++d) out[d] /= length;
  }
  return Array.from(out);
}

async function embed(session, tokenizer, text) {
  const encoding = await tokenizer.encode(text, null, { addSpecialTokens: true });
  const ids = encoding.getIds();
  const mask = encoding.getAttentionMask();
  const types = encoding.getTypeIds();
  const tensor = (values) => new ort.Tensor('int64', BigInt64Array.from(values, (v) => BigInt(v)), [1, values.length]);
  const outputs = await session.run({ input_ids: tensor(ids), attention_mask: tensor(mask), token_type_ids: tensor(types) });
  const first = outputs[session.outputNames[0]];
  return { vector: pooled(first.data, mask), tokens: ids.length };
}

async function main() {
  const [modelDir, textsPath, threads, outputPath] = process.argv.slice(2);
  const texts = JSON.parse(fs.readFileSync(textsPath, 'utf8'));
  const tokenizer = Tokenizer.fromFile(path.join(modelDir, 'tokenizer.json'));
  const session = await ort.InferenceSession.create(path.join(modelDir, 'model.onnx'), {
    executionProviders: ['cpu'],
    intraOpNumThreads: Number(threads),
    interOpNumThreads: 1,
    executionMode: 'sequential',
    graphOptimizationLevel: 'layout',
  });
  await embed(session, tokenizer, texts[0]);
  const vectors = [];
  let tokens = 0;
  const start = process.hrtime.bigint();
  for (const text of texts) {
    const result = await embed(session, tokenizer, text);
    vectors.push(result.vector);
    tokens += result.tokens;
  }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  fs.writeFileSync(outputPath, JSON.stringify({ seconds, tokens, vectors }));
}

main().catch((error) => {
  process.stderr.write(`${error && error.stack ? error.stack : error}\n`);
  process.exit(1);
});
