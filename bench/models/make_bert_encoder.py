#!/usr/bin/python3
"""Writes a sentence encoder of real size for the embedding benchmarks.

The shape of a MiniLM-class sentence encoder: BERT with 6 layers, hidden size
384, 12 attention heads, intermediate size 1,536, 512 positions and the
30,522-token vocabulary of the tokenizer.json beside it, with random weights
from a seeded generator (what is measured is the work, not the meaning). Its
inputs are input_ids, attention_mask and token_type_ids ([1, n] int64) and its
first output last_hidden_state ([1, n, 384] float), as the engine expects.
Written to OUTPUT_DIR/model.onnx with TOKENIZER_JSON copied beside it. The
tests make a one-layer encoder of the same width over their small vocabulary.

Usage: make_bert_encoder.py OUTPUT_DIR TOKENIZER_JSON [LAYERS]
"""
import json
import math
import os
import shutil
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

LAYERS, HIDDEN, HEADS, INTERMEDIATE, POSITIONS = 6, 384, 12, 1536, 512
SEED = 115


class Graph:
    def __init__(self):
        self.nodes, self.inits, self.count = [], [], 0
        self.rng = np.random.default_rng(SEED)

    def name(self, stem):
        self.count += 1
        return f"{stem}_{self.count}"

    def weight(self, stem, shape, scale=0.02):
        n = self.name(stem)
        self.inits.append(numpy_helper.from_array(self.rng.normal(0, scale, size=shape).astype(np.float32), n))
        return n

    def const(self, stem, value, dtype=np.float32):
        n = self.name(stem)
        self.inits.append(numpy_helper.from_array(np.array(value, dtype=dtype), n))
        return n

    def op(self, kind, inputs, **attrs):
        out = self.name(kind.lower())
        self.nodes.append(helper.make_node(kind, inputs, [out], **attrs))
        return out

    def linear(self, x, fan_in, fan_out):
        return self.op("Add", [self.op("MatMul", [x, self.weight("w", (fan_in, fan_out))]),
                               self.weight("b", (fan_out,))])

    def layer_norm(self, x):
        ones = self.const("gamma", np.ones(HIDDEN))
        zeros = self.const("beta", np.zeros(HIDDEN))
        return self.op("LayerNormalization", [x, ones, zeros], axis=-1, epsilon=1e-12)


def build(vocab_size, layers):
    g = Graph()
    head = HIDDEN // HEADS
    word = g.op("Gather", [g.weight("word", (vocab_size, HIDDEN)), "input_ids"], axis=0)
    kind = g.op("Gather", [g.weight("type", (2, HIDDEN)), "token_type_ids"], axis=0)
    length = g.op("Gather", [g.op("Shape", ["input_ids"]), g.const("one", 1, np.int64)], axis=0)
    positions = g.op("Range", [g.const("zero", 0, np.int64), length, g.const("step", 1, np.int64)])
    place = g.op("Gather", [g.weight("position", (POSITIONS, HIDDEN)), positions], axis=0)
    h = g.layer_norm(g.op("Add", [g.op("Add", [word, kind]), place]))

    mask = g.op("Unsqueeze", [g.op("Cast", ["attention_mask"], to=TensorProto.FLOAT), g.const("axes", [1, 2], np.int64)])
    bias = g.op("Mul", [g.op("Sub", [g.const("one_f", 1.0), mask]), g.const("minus", -10000.0)])
    split = g.const("heads_shape", [0, 0, HEADS, head], np.int64)
    merge = g.const("hidden_shape", [0, 0, HIDDEN], np.int64)
    scale = g.const("scale", 1.0 / math.sqrt(head))
    for _ in range(layers):
        q = g.op("Transpose", [g.op("Reshape", [g.linear(h, HIDDEN, HIDDEN), split])], perm=[0, 2, 1, 3])
        k = g.op("Transpose", [g.op("Reshape", [g.linear(h, HIDDEN, HIDDEN), split])], perm=[0, 2, 3, 1])
        v = g.op("Transpose", [g.op("Reshape", [g.linear(h, HIDDEN, HIDDEN), split])], perm=[0, 2, 1, 3])
        scores = g.op("Add", [g.op("Mul", [g.op("MatMul", [q, k]), scale]), bias])
        context = g.op("MatMul", [g.op("Softmax", [scores], axis=-1), v])
        context = g.op("Reshape", [g.op("Transpose", [context], perm=[0, 2, 1, 3]), merge])
        h1 = g.layer_norm(g.op("Add", [g.linear(context, HIDDEN, HIDDEN), h]))
        x = g.linear(h1, HIDDEN, INTERMEDIATE)
        gelu = g.op("Mul", [g.op("Mul", [x, g.const("half", 0.5)]),
                            g.op("Add", [g.op("Erf", [g.op("Div", [x, g.const("sqrt2", math.sqrt(2.0))])]),
                                         g.const("one_g", 1.0)])])
        h = g.layer_norm(g.op("Add", [g.linear(gelu, INTERMEDIATE, HIDDEN), h1]))
    g.nodes.append(helper.make_node("Identity", [h], ["last_hidden_state"]))

    inputs = [helper.make_tensor_value_info(n, TensorProto.INT64, [1, "n"])
              for n in ("input_ids", "attention_mask", "token_type_ids")]
    outputs = [helper.make_tensor_value_info("last_hidden_state", TensorProto.FLOAT, [1, "n", HIDDEN])]
    graph = helper.make_graph(g.nodes, "bert_encoder", inputs, outputs, g.inits)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)], producer_name="zelt-bench")
    model.ir_version = 8
    onnx.checker.check_model(model)
    return model


def main():
    out, tokenizer = sys.argv[1], sys.argv[2]
    layers = int(sys.argv[3]) if len(sys.argv) > 3 else LAYERS
    with open(tokenizer, encoding="utf-8") as f:
        vocab_size = len(json.load(f)["model"]["vocab"])
    os.makedirs(out, exist_ok=True)
    onnx.save(build(vocab_size, layers), os.path.join(out, "model.onnx.part"))
    shutil.copyfile(tokenizer, os.path.join(out, "tokenizer.json"))
    os.replace(os.path.join(out, "model.onnx.part"), os.path.join(out, "model.onnx"))


if __name__ == "__main__":
    main()
