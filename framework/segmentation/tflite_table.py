#!/usr/bin/env python3
"""Build-time reader of a TensorFlow Lite segmentation model: turns the flatbuffer into the C++
table of ModelTable.h (tensor shapes, a list of steps and the float16 weights).

usage: tflite_table.py MODEL.tflite OUT.cpp SYMBOL

Every offset read from the file is checked against its size; a file that does not parse, or that
holds an op (or an option of an op) the GPU runtime does not run, stops with one line naming the
problem and exit code 1, and OUT.cpp is not written. Python's standard library only, so the same
reader runs for the Linux and the Windows cross-build.

The graph is folded into steps the way the runtime draws them: each convolution takes the
activation that follows it, the residual ADD after that and a per-channel gate (a squeeze-excite
MUL) on its input; a MUL followed by an ADD becomes one multiply-add step; the rest map one to one.
"""
import struct
import sys

# Builtin operator codes of the TFLite schema that the runtime runs, and names of common ones it
# does not, for the error message.
ADD, AVERAGE_POOL_2D, CONV_2D, DEPTHWISE_CONV_2D, DEQUANTIZE = 0, 1, 3, 4, 6
LOGISTIC, MUL, RELU, RELU6, RESIZE_BILINEAR, CUSTOM, MEAN, HARD_SWISH = 14, 18, 19, 21, 23, 32, 40, 117
OP_NAMES = {
    0: "ADD", 1: "AVERAGE_POOL_2D", 2: "CONCATENATION", 3: "CONV_2D", 4: "DEPTHWISE_CONV_2D",
    5: "DEPTH_TO_SPACE", 6: "DEQUANTIZE", 8: "FLOOR", 9: "FULLY_CONNECTED", 14: "LOGISTIC",
    17: "MAX_POOL_2D", 18: "MUL", 19: "RELU", 21: "RELU6", 22: "RESHAPE", 23: "RESIZE_BILINEAR",
    25: "SOFTMAX", 28: "TANH", 32: "CUSTOM", 34: "PAD", 39: "TRANSPOSE", 40: "MEAN", 41: "SUB",
    42: "DIV", 45: "STRIDED_SLICE", 49: "SPLIT", 67: "TRANSPOSE_CONV", 83: "PACK",
    97: "RESIZE_NEAREST_NEIGHBOR", 117: "HARD_SWISH",
}
TRANSPOSE_CONV_BIAS = "Convolution2DTransposeBias"
FLOAT32, FLOAT16, INT32 = 0, 1, 2
SAME, VALID = 0, 1  # Padding of the builtin options
ACT_NONE, ACT_RELU, ACT_RELU6 = 0, 1, 3  # fused activations of the builtin options

# Step kinds and activations, in the order of the enums of ModelTable.h.
STEP_KINDS = ["kConv", "kDepthwise", "kTransposeConv", "kMean", "kResize", "kMultiplyAdd"]
ACTIVATIONS = ["kNone", "kRelu", "kRelu6", "kHardSwish", "kSigmoid"]
ACTIVATION_OPS = {RELU: "kRelu", RELU6: "kRelu6", HARD_SWISH: "kHardSwish", LOGISTIC: "kSigmoid"}
FUSED = {ACT_NONE: "kNone", ACT_RELU: "kRelu", ACT_RELU6: "kRelu6"}
MAX_SIDE = 4096  # largest tensor side (and channel count) the runtime takes


class ModelError(Exception):
    pass


class FlatBuffer:
    """Little-endian flatbuffer tables with every read checked against the file's size."""

    def __init__(self, data):
        self.data = data

    def _read(self, fmt, pos):
        size = struct.calcsize(fmt)
        if pos < 0 or pos + size > len(self.data):
            raise ModelError(f"offset {pos} (+{size}) outside the file of {len(self.data)} bytes")
        return struct.unpack_from("<" + fmt, self.data, pos)[0]

    def root(self):
        return self.table(self._read("I", 0))

    def table(self, pos):
        vtable = pos - self._read("i", pos)
        length = self._read("H", vtable)
        if length < 4 or length % 2:
            raise ModelError(f"table at {pos} has a vtable of {length} bytes")
        self._read("H", vtable + length - 2)
        return (pos, vtable, length)

    def _field(self, table, index):
        pos, vtable, length = table
        if 4 + 2 * index >= length:
            return None
        offset = self._read("H", vtable + 4 + 2 * index)
        return None if offset == 0 else pos + offset

    def scalar(self, table, index, fmt, default=0):
        at = self._field(table, index)
        return default if at is None else self._read(fmt, at)

    def _vector(self, table, index, item_size):
        at = self._field(table, index)
        if at is None:
            return None
        start = at + self._read("I", at)
        count = self._read("I", start)
        if count and start + 4 + count * item_size > len(self.data):
            raise ModelError(f"vector at {start} of {count} items runs past the end of the file")
        return start + 4, count

    def tables(self, table, index):
        vec = self._vector(table, index, 4)
        if vec is None:
            return []
        start, count = vec
        return [self.table(start + 4 * k + self._read("I", start + 4 * k)) for k in range(count)]

    def sub_table(self, table, index):
        at = self._field(table, index)
        return None if at is None else self.table(at + self._read("I", at))

    def ints(self, table, index):
        vec = self._vector(table, index, 4)
        return [] if vec is None else [self._read("i", vec[0] + 4 * k) for k in range(vec[1])]

    def raw(self, table, index):
        vec = self._vector(table, index, 1)
        return b"" if vec is None else self.data[vec[0]:vec[0] + vec[1]]

    def string(self, table, index):
        return self.raw(table, index).decode("utf-8", "replace")


class Tensor:
    def __init__(self, shape, kind, data, name):
        self.shape, self.kind, self.data, self.name = shape, kind, data, name
        self.values = None  # constant values (floats), once known


class Op:
    def __init__(self, index, code, custom, inputs, outputs, options, custom_options):
        self.index, self.code, self.custom = index, code, custom
        self.inputs, self.outputs = inputs, outputs
        self.options, self.custom_options = options, custom_options


def op_name(code, custom):
    if code == CUSTOM:
        return f"CUSTOM {custom}"
    return OP_NAMES.get(code, f"builtin op {code}")


def read_model(data):
    fb = FlatBuffer(data)
    model = fb.root()
    codes = []
    for oc in fb.tables(model, 1):
        # The current code field (3) replaced an 8-bit one (0) that stays valid for small codes.
        code = max(fb.scalar(oc, 3, "i", 0), fb.scalar(oc, 0, "b", 0))
        codes.append((code, fb.string(oc, 1)))
    subgraphs = fb.tables(model, 2)
    if len(subgraphs) != 1:
        raise ModelError(f"{len(subgraphs)} subgraphs, expected one")
    graph = subgraphs[0]
    buffers = [fb.raw(b, 0) for b in fb.tables(model, 4)]
    tensors = []
    for t in fb.tables(graph, 0):
        buffer = fb.scalar(t, 2, "I", 0)
        if buffer >= len(buffers):
            raise ModelError(f"tensor {len(tensors)} names buffer {buffer} of {len(buffers)}")
        tensors.append(Tensor(fb.ints(t, 0), fb.scalar(t, 1, "b", 0), buffers[buffer], fb.string(t, 3)))
    ops = []
    for index, o in enumerate(fb.tables(graph, 3)):
        opcode = fb.scalar(o, 0, "I", 0)
        if opcode >= len(codes):
            raise ModelError(f"operator {index} names operator code {opcode} of {len(codes)}")
        code, custom = codes[opcode]
        inputs, outputs = fb.ints(o, 1), fb.ints(o, 2)
        for k in inputs + outputs:
            if k < -1 or k >= len(tensors):
                raise ModelError(f"operator {index} names tensor {k} of {len(tensors)}")
        ops.append(Op(index, code, custom, inputs, outputs, (fb, fb.sub_table(o, 4)), fb.raw(o, 5)))
    inputs, outputs = fb.ints(graph, 1), fb.ints(graph, 2)
    if len(inputs) != 1 or len(outputs) != 1:
        raise ModelError("the model must have one input and one output")
    for k in inputs + outputs:
        if k < 0 or k >= len(tensors):
            raise ModelError(f"graph input or output names tensor {k} of {len(tensors)}")
    return tensors, ops, inputs[0], outputs[0]


def constant_values(tensor):
    count = 1
    for d in tensor.shape:
        count *= d
    if tensor.kind == FLOAT16:
        fmt, size = "e", 2
    elif tensor.kind == FLOAT32:
        fmt, size = "f", 4
    elif tensor.kind == INT32:
        fmt, size = "i", 4
    else:
        raise ModelError(f"constant {tensor.name} has tensor type {tensor.kind}")
    if len(tensor.data) != count * size:
        raise ModelError(f"constant {tensor.name} holds {len(tensor.data)} bytes for {count} values")
    return list(struct.unpack_from(f"<{count}{fmt}", tensor.data))


def opt(op, field, fmt, default):
    """Field `field` of the op's builtin options table ("b" for enums and flags, "i" for ints)."""
    fb, table = op.options
    return default if table is None else fb.scalar(table, field, fmt, default)


def fold(tensors, ops, model_input, model_output):
    """The steps of the runtime, from the operators in their (topological) order."""
    producer, consumers = {}, {}
    for op in ops:
        for k in op.outputs:
            producer[k] = op
        for k in op.inputs:
            if k >= 0:
                consumers.setdefault(k, []).append(op)

    # Constants: buffers of their own, or float16 constants behind a DEQUANTIZE.
    for t in tensors:
        if t.data:
            t.values = constant_values(t)
    for op in ops:
        if op.code == DEQUANTIZE:
            src = tensors[op.inputs[0]]
            if src.values is None or src.kind != FLOAT16:
                raise ModelError(f"DEQUANTIZE of {src.name} is not of a float16 constant")
            tensors[op.outputs[0]].values = src.values

    def shape(k):
        s = tensors[k].shape
        if len(s) != 4 or s[0] != 1 or min(s) < 1 or max(s) > MAX_SIDE:
            raise ModelError(f"tensor {tensors[k].name} has shape {s}, expected 1 x H x W x C up to {MAX_SIDE}")
        return s[1], s[2], s[3]

    def const(k):
        if k < 0 or tensors[k].values is None:
            raise ModelError(f"tensor {k} should be a constant")
        return tensors[k].values

    def variable(k):
        return k >= 0 and tensors[k].values is None

    def only_consumer(k):
        users = consumers.get(k, [])
        return users[0] if len(users) == 1 and k != model_output else None

    def made_before(k, index):
        return k == model_input or (k in producer and producer[k].index < index)

    def activation(op, field):
        fused = opt(op, field, "b", ACT_NONE)
        if fused not in FUSED:
            raise ModelError(f"{op_name(op.code, op.custom)} with fused activation {fused} is not supported")
        return FUSED[fused]

    def split_gate(op):
        """(x, gate) of MUL(x, gate) with gate 1 x 1 x C, in either order, or None."""
        if op.code != MUL or activation(op, 0) != "kNone":
            return None
        x, y = op.inputs
        if not (variable(x) and variable(y)):
            return None
        if shape(y) == (1, 1, shape(x)[2]):
            return x, y
        if shape(x) == (1, 1, shape(y)[2]):
            return y, x
        return None

    def gate_for_conv(op):
        """A squeeze-excite MUL read by one convolution alone: the convolution scales its input."""
        user = only_consumer(op.outputs[0])
        if user is None or user.code not in (CONV_2D, DEPTHWISE_CONV_2D) or user.inputs[0] != op.outputs[0]:
            return None
        return split_gate(op)

    done = set()
    steps, weights = [], []

    def add_weights(values):
        weights.extend(values)
        return len(weights) - len(values)

    def finish(step, out, residual=True):
        """Takes the activation op and the residual ADD that follow `out`; returns the step."""
        nxt = only_consumer(out)
        if nxt is not None and nxt.code in ACTIVATION_OPS and step["act"] == "kNone":
            step["act"] = ACTIVATION_OPS[nxt.code]
            done.add(nxt.index)
            out = nxt.outputs[0]
            nxt = only_consumer(out)
        if residual and nxt is not None and nxt.code == ADD and activation(nxt, 0) == "kNone":
            other = nxt.inputs[1] if nxt.inputs[0] == out else nxt.inputs[0]
            if variable(other) and made_before(other, step["op"]) and shape(other) == shape(out):
                step["residual"] = other
                done.add(nxt.index)
                out = nxt.outputs[0]
        step["output"] = out
        return step

    def same_output(name, got, expect, size):
        if got != expect:
            raise ModelError(f"{name} output {got[0]} x {got[1]} does not follow from its input {size[0]} x {size[1]}")

    for op in ops:
        if op.index in done or op.code == DEQUANTIZE:
            continue
        name = op_name(op.code, op.custom)
        done.add(op.index)
        if gate_for_conv(op):
            continue  # read by its convolution
        step = {"op": op.index, "act": "kNone", "kernel": (1, 1), "stride": (1, 1), "pad": (0, 0),
                "input": op.inputs[0], "gate": -1, "residual": -1, "weights": -1, "bias": -1, "flag": 0}
        if op.code in (CONV_2D, DEPTHWISE_CONV_2D):
            src, wk, bk = op.inputs[0], op.inputs[1], op.inputs[2] if len(op.inputs) > 2 else -1
            h, w, c = shape(src)
            oh, ow, oc = shape(op.outputs[0])
            wshape = tensors[wk].shape
            depthwise = op.code == DEPTHWISE_CONV_2D
            # Options: padding, stride w, stride h, (depthwise: depth multiplier,) activation,
            # dilation w, dilation h.
            first = 4 if depthwise else 3
            padding = opt(op, 0, "b", SAME)
            sx, sy = opt(op, 1, "i", 1), opt(op, 2, "i", 1)
            if (opt(op, first + 1, "i", 1), opt(op, first + 2, "i", 1)) != (1, 1):
                raise ModelError(f"{name} with dilation is not supported")
            if sx < 1 or sy < 1:
                raise ModelError(f"{name} with stride {sx} x {sy}")
            if len(wshape) != 4:
                raise ModelError(f"{name} weights of shape {wshape}")
            if depthwise:
                if opt(op, 3, "i", 1) != 1 or wshape[0] != 1 or wshape[3] != c or oc != c:
                    raise ModelError(f"{name} with a depth multiplier other than 1 is not supported")
            elif wshape[0] != oc or wshape[3] != c:
                raise ModelError(f"{name} weights {wshape} do not fit {c} -> {oc} channels")
            kh, kw = wshape[1], wshape[2]
            if padding == SAME:
                py = max((oh - 1) * sy + kh - h, 0) // 2
                px = max((ow - 1) * sx + kw - w, 0) // 2
                same_output(name, (oh, ow), ((h + sy - 1) // sy, (w + sx - 1) // sx), (h, w))
            elif padding == VALID:
                py = px = 0
                same_output(name, (oh, ow), ((h - kh) // sy + 1, (w - kw) // sx + 1), (h, w))
            else:
                raise ModelError(f"{name} with padding {padding} is not supported")
            made = producer.get(src)
            gate = gate_for_conv(made) if made is not None else None
            if gate:
                src = gate[0]
            step.update(kind="kDepthwise" if depthwise else "kConv", act=activation(op, first),
                        kernel=(kh, kw), stride=(sy, sx), pad=(py, px), input=src, gate=gate[1] if gate else -1)
            step["weights"] = add_weights(const(wk))
            step["bias"] = add_weights(const(bk) if bk >= 0 else [0.0] * oc)
            steps.append(finish(step, op.outputs[0]))
        elif op.code == CUSTOM and op.custom == TRANSPOSE_CONV_BIAS:
            if len(op.inputs) != 3:
                raise ModelError(f"{name} with {len(op.inputs)} inputs")
            src, wk, bk = op.inputs
            h, w, c = shape(src)
            oh, ow, oc = shape(op.outputs[0])
            wshape = tensors[wk].shape
            if len(op.custom_options) != 12:
                raise ModelError(f"{name} options of {len(op.custom_options)} bytes, expected 12")
            padding, sx, sy = struct.unpack("<3i", op.custom_options)
            if len(wshape) != 4 or wshape[0] != oc or wshape[3] != c:
                raise ModelError(f"{name} weights {wshape} do not fit {c} -> {oc} channels")
            if sx < 1 or sy < 1:
                raise ModelError(f"{name} with stride {sx} x {sy}")
            kh, kw = wshape[1], wshape[2]
            # Its own padding codes: 1 same (output = input x stride), 2 valid.
            if padding == 1:
                py = max((h - 1) * sy + kh - oh, 0) // 2
                px = max((w - 1) * sx + kw - ow, 0) // 2
                same_output(name, (oh, ow), (h * sy, w * sx), (h, w))
            elif padding == 2:
                py = px = 0
                same_output(name, (oh, ow), ((h - 1) * sy + kh, (w - 1) * sx + kw), (h, w))
            else:
                raise ModelError(f"{name} with padding {padding} is not supported")
            step.update(kind="kTransposeConv", kernel=(kh, kw), stride=(sy, sx), pad=(py, px))
            step["weights"] = add_weights(const(wk))
            step["bias"] = add_weights(const(bk))
            steps.append(finish(step, op.outputs[0]))
        elif op.code in (MEAN, AVERAGE_POOL_2D):
            h, w, c = shape(op.inputs[0])
            if shape(op.outputs[0]) != (1, 1, c):
                raise ModelError(f"{name} must average the whole picture")
            if op.code == MEAN:
                if sorted(const(op.inputs[1])) != [1, 2]:
                    raise ModelError(f"{name} over axes {const(op.inputs[1])} is not supported")
            else:
                # Pool options: padding, stride w, stride h, filter w, filter h, activation.
                if (opt(op, 3, "i", 0), opt(op, 4, "i", 0)) != (w, h) or opt(op, 0, "b", SAME) != VALID:
                    raise ModelError(f"{name} must average the whole picture")
                step["act"] = activation(op, 5)
            step["kind"] = "kMean"
            steps.append(finish(step, op.outputs[0], residual=False))
        elif op.code == RESIZE_BILINEAR:
            if shape(op.outputs[0])[2] != shape(op.inputs[0])[2]:
                raise ModelError(f"{name} changes the channel count")
            # Options: new height, new width (both unused), align corners, half-pixel centres.
            if opt(op, 2, "b", 0):
                raise ModelError(f"{name} with aligned corners is not supported")
            step.update(kind="kResize", flag=1 if opt(op, 3, "b", 0) else 0)
            steps.append(finish(step, op.outputs[0]))
        elif op.code in (ADD, MUL) or op.code in ACTIVATION_OPS:
            # a x gate + b, each part optional: ADD, MUL, MUL then ADD, or an activation alone.
            out = op.outputs[0]
            if op.code == ADD:
                a, b = op.inputs
                if not (variable(a) and variable(b)) or shape(a) != shape(b):
                    raise ModelError(f"{name} of {tensors[a].name} and {tensors[b].name} is not supported")
                step.update(residual=b, act=activation(op, 0))
            elif op.code == MUL:
                gated = split_gate(op)
                a, g = op.inputs
                if gated is None and not (variable(a) and variable(g) and shape(a) == shape(g)):
                    raise ModelError(f"{name} of {tensors[a].name} and {tensors[g].name} is not supported")
                step.update(input=gated[0] if gated else a, gate=gated[1] if gated else g,
                            act=activation(op, 0))
                # The ADD of the product and a tensor made earlier is the same step.
                nxt = only_consumer(out)
                if nxt is not None and nxt.code == ADD and step["act"] == "kNone":
                    other = nxt.inputs[1] if nxt.inputs[0] == out else nxt.inputs[0]
                    if variable(other) and made_before(other, op.index) and shape(other) == shape(out):
                        step.update(residual=other, act=activation(nxt, 0))
                        done.add(nxt.index)
                        out = nxt.outputs[0]
            else:
                step["act"] = ACTIVATION_OPS[op.code]
            step["kind"] = "kMultiplyAdd"
            steps.append(finish(step, out, residual=False))
        else:
            raise ModelError(f"op {name} is not supported by the GPU runtime")
    return steps, weights


def emit(steps, weights, tensors, model_input, model_output, source, symbol):
    """C++ source of the table: tensors renumbered in the order the steps make them."""
    ids = {model_input: 0}
    for s in steps:
        ids.setdefault(s["output"], len(ids))
    for s in steps:
        for key in ("input", "gate", "residual"):
            if s[key] >= 0 and s[key] not in ids:
                raise ModelError(f"tensor {tensors[s[key]].name} is read before any step makes it")
    if model_output not in ids:
        raise ModelError("no step makes the model's output")
    order = sorted(ids, key=ids.get)
    lines = [f"// Generated by tflite_table.py from {source}; do not edit.", '#include "ModelTable.h"', "",
             "namespace fx::seg {", "namespace {", "const TensorShape kTensors[] = {"]
    for k in order:
        h, w, c = tensors[k].shape[1:]
        lines.append(f"    {{{h}, {w}, {c}}},")
    lines += ["};", "const Step kSteps[] = {"]
    for s in steps:
        ref = lambda key: ids[s[key]] if s[key] >= 0 else -1
        lines.append(f"    {{StepKind::{s['kind']}, Activation::{s['act']}, {s['kernel'][0]}, {s['kernel'][1]}, "
                     f"{s['stride'][0]}, {s['stride'][1]}, {s['pad'][0]}, {s['pad'][1]}, {s['flag']}, "
                     f"{ref('input')}, {ref('gate')}, {ref('residual')}, {ids[s['output']]}, "
                     f"{s['weights']}, {s['bias']}}},")
    lines += ["};", "const std::uint16_t kWeights[] = {"]
    halves = [struct.unpack("<H", struct.pack("<e", v))[0] for v in weights]
    for i in range(0, len(halves), 16):
        lines.append("    " + ", ".join(f"0x{v:04x}" for v in halves[i:i + 16]) + ",")
    lines += ["};", "}  // namespace", "",
              f"extern const ModelTable {symbol};",
              f"const ModelTable {symbol} = {{kTensors, {len(order)}, kSteps, {len(steps)}, kWeights, "
              f"{len(halves)}, 0, {ids[model_output]}}};",
              "}  // namespace fx::seg", ""]
    return "\n".join(lines)


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    model_path, out_path, symbol = argv[1:]
    name = model_path.replace("\\", "/").rsplit("/", 1)[-1]
    try:
        with open(model_path, "rb") as f:
            data = f.read()
        tensors, ops, model_input, model_output = read_model(data)
        steps, weights = fold(tensors, ops, model_input, model_output)
        text = emit(steps, weights, tensors, model_input, model_output, name, symbol)
    except OSError as e:
        print(f"tflite_table: {model_path}: {e.strerror}", file=sys.stderr)
        return 1
    except (ModelError, struct.error, UnicodeDecodeError, IndexError) as e:
        print(f"tflite_table: {name}: {e}", file=sys.stderr)
        return 1
    with open(out_path, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
