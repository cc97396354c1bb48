"""The build-time model reader against the real model and damaged copies of it: every damaged
file ends in one clear line and exit code 1, never a traceback, and writes no table."""
import io
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stderr

READER = os.environ["QOR_TFLITE_READER"]
MODEL = os.environ["QOR_MODEL_FILE"]
sys.path.insert(0, os.path.dirname(READER))
import tflite_table  # noqa: E402


def run_in_process(data):
    """(exit code, stderr text, table written) of the reader on these bytes."""
    with tempfile.TemporaryDirectory() as tmp:
        model, out = os.path.join(tmp, "damaged.tflite"), os.path.join(tmp, "table.cpp")
        with open(model, "wb") as f:
            f.write(data)
        err = io.StringIO()
        with redirect_stderr(err):
            code = tflite_table.main(["tflite_table.py", model, out, "kTable"])
        return code, err.getvalue(), os.path.exists(out)


def with_opcode(data, wanted, code):
    """The model with the operator code `wanted` changed to `code` (its 32-bit field, and the old
    8-bit one set to 0, since a reader takes the larger of the two)."""
    fb = tflite_table.FlatBuffer(data)
    for oc in fb.tables(fb.root(), 1):
        if fb.scalar(oc, 3, "i", 0) == wanted:
            out = bytearray(data)
            struct.pack_into("<i", out, fb._field(oc, 3), code)
            if fb._field(oc, 0) is not None:
                out[fb._field(oc, 0)] = 0
            return bytes(out)
    raise AssertionError(f"no operator code {wanted}")


class ReaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(MODEL, "rb") as f:
            cls.model = f.read()

    def test_real_model_gives_the_table(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "table.cpp")
            done = subprocess.run([sys.executable, READER, MODEL, out, "kTable"], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(out) as f:
                text = f.read()
        # 144 x 256 RGB in, a one-channel mask of the same size out, every weight of the model.
        self.assertIn("{144, 256, 3},", text)
        self.assertIn("{144, 256, 1},", text)
        self.assertIn("kWeights, 106401, 0,", text)
        self.assertIn("StepKind::kTransposeConv, Activation::kSigmoid", text)

    def test_damaged_files_fail_with_one_clear_line(self):
        data = self.model
        root = struct.unpack_from("<I", data, 0)[0]
        cases = [
            ("empty", b"", "outside the file"),
            ("truncated header", data[:3], "outside the file"),
            ("truncated in the tables", data[:root + 64], "outside the file"),
            ("truncated in the weights", data[:len(data) // 2], "outside the file"),
            ("last byte missing", data[:-1], ""),
            ("root offset out of range", struct.pack("<I", len(data) + 8) + data[4:], "outside the file"),
            ("unknown builtin op", with_opcode(data, tflite_table.HARD_SWISH, 9), "FULLY_CONNECTED"),
            ("unnamed builtin op", with_opcode(data, tflite_table.HARD_SWISH, 200), "builtin op 200"),
            ("unknown custom op", data.replace(b"Convolution2DTransposeBias", b"Convolution2DTransposeBiaX"),
             "CUSTOM Convolution2DTransposeBiaX"),
        ]
        for name, damaged, message in cases:
            with self.subTest(name):
                code, err, written = run_in_process(damaged)
                self.assertEqual(code, 1)
                self.assertFalse(written)
                self.assertEqual(len(err.strip().splitlines()), 1, err)
                self.assertTrue(err.startswith("tflite_table: damaged.tflite: "), err)
                self.assertIn(message, err)

    def test_random_damage_never_escapes(self):
        rng = random.Random(23)
        for trial in range(150):
            damaged = bytearray(self.model)
            for _ in range(rng.randint(1, 8)):
                # The structure sits around the root table and at the end: aim there mostly.
                at = rng.randrange(len(damaged)) if rng.random() < 0.3 else rng.randrange(min(len(damaged), 4096))
                damaged[at] = rng.randrange(256)
            with self.subTest(trial=trial):
                code, err, written = run_in_process(bytes(damaged))
                self.assertIn(code, (0, 1))
                self.assertEqual(written, code == 0)
                if code:
                    self.assertEqual(len(err.strip().splitlines()), 1, err)


if __name__ == "__main__":
    unittest.main()
