"""The script side of the external attribute exchange.

A script describes itself and computes traces:

    import extattrib as xa
    xa.run({"Input": "Data"}, compute)

Started with "-g" it prints its description and exits. Started with
"-c <parameters>" it reads a 40-byte seismic info block from standard input,
then for every trace a 16-byte trace info block and the input samples, and
answers each trace with the output samples. It is never told that the work
is over: the end of its input is the end.

compute(inputs, trc, info, pars) gets
  inputs: the input samples, inputs x traces x samples (a numpy array when
          run(..., numpy=True), else a flat array('f') laid out
          sample + (trace + input*traces)*samples);
  trc:    TraceInfo(nrsamples, z0, inl, crl);
  info:   SeisInfo(...) of the seismic info block;
  pars:   the description with the user's values;
and returns nroutputs x nrsamples values (flat, or any array of that size).
Nothing but the samples may go to standard output.
"""

import json
import struct
import sys
import urllib.parse
import warnings
from array import array
from collections import namedtuple

UNDEF = 1e30

SeisInfo = namedtuple("SeisInfo", "nrtraces nrinputs nroutputs nrinl nrcrl "
                      "zstep inldist crldist zfactor dipfactor")
TraceInfo = namedtuple("TraceInfo", "nrsamples z0 inl crl")

_SEISINFO = struct.Struct("<5i5f")
_TRCINFO = struct.Struct("<4i")


def encode(desc):
    """The description as the engine reads it: percent-encoded JSON."""
    txt = json.dumps(desc, ensure_ascii=False, allow_nan=False,
                     separators=(",", ":"))
    return urllib.parse.quote(txt.encode("utf-8"), safe="")


def decode(arg):
    """The parameter text of "-c" back as a dictionary."""
    return json.loads(urllib.parse.unquote_to_bytes(arg)
                      .decode("utf-8", "replace"))


def value(pars, key, default=None):
    """The "Value" of a member of the parameters, or default."""
    mem = pars.get(key)
    if isinstance(mem, dict) and "Value" in mem:
        return mem["Value"]
    return default


def zwindow(pars):
    """The sample window [start, stop] the engine sends around each trace."""
    win = value(pars, "ZSampMargin", [0, 0])
    return int(win[0]), int(win[1])


def stepout(pars):
    so = value(pars, "StepOut", [0, 0])
    return int(so[0]), int(so[1])


def trace_index(info, dinl, dcrl):
    """Position of the trace at offset (dinl, dcrl) in the step-out group."""
    soi = (info.nrinl - 1) // 2
    soc = (info.nrcrl - 1) // 2
    return (dinl + soi) * info.nrcrl + (dcrl + soc)


def _read_exact(strm, nrbytes):
    buf = bytearray()
    while len(buf) < nrbytes:
        chunk = strm.read(nrbytes - len(buf))
        if not chunk:
            break
        buf += chunk
    return bytes(buf)


def _floats(raw):
    vals = array("f")
    vals.frombytes(raw)
    if sys.byteorder == "big":
        vals.byteswap()
    return vals


def _out_bytes(result, expected):
    if hasattr(result, "astype"):        # numpy
        import numpy
        flat = numpy.ascontiguousarray(result, dtype="<f4").reshape(-1)
        if flat.size != expected:
            raise ValueError("compute returned %d values, %d expected"
                             % (flat.size, expected))
        return flat.tobytes()
    vals = result if isinstance(result, array) and result.typecode == "f" \
        else array("f", result)
    if len(vals) != expected:
        raise ValueError("compute returned %d values, %d expected"
                         % (len(vals), expected))
    if sys.byteorder == "big":
        vals = array("f", vals)
        vals.byteswap()
    return vals.tobytes()


def serve(pars, compute, numpy=False, stdin=None, stdout=None):
    """The compute loop: until the input ends."""
    stdin = stdin or sys.stdin.buffer
    stdout = stdout or sys.stdout.buffer
    raw = _read_exact(stdin, _SEISINFO.size)
    if len(raw) < _SEISINFO.size:
        return 0
    info = SeisInfo(*_SEISINFO.unpack(raw))
    if numpy:
        import numpy as np
    while True:
        raw = _read_exact(stdin, _TRCINFO.size)
        if len(raw) < _TRCINFO.size:
            return 0
        trc = TraceInfo(*_TRCINFO.unpack(raw))
        nrvals = info.nrinputs * info.nrtraces * trc.nrsamples
        # The whole block is read before anything is written: larger
        # blocks than a pipe holds would block both sides otherwise.
        data = _read_exact(stdin, 4 * nrvals)
        if len(data) < 4 * nrvals:
            return 0
        if numpy:
            inputs = np.frombuffer(data, dtype="<f4").reshape(
                info.nrinputs, info.nrtraces, trc.nrsamples)
        else:
            inputs = _floats(data)
        result = compute(inputs, trc, info, pars)
        stdout.write(_out_bytes(result, info.nroutputs * trc.nrsamples))
        stdout.flush()


def run(desc, compute, numpy=False, argv=None):
    """Entry point of a script: "-g" describes, "-c <pars>" computes."""
    warnings.simplefilter("ignore")
    argv = sys.argv if argv is None else argv
    if len(argv) >= 2 and argv[1] == "-g":
        sys.stdout.write(encode(desc))
        sys.stdout.flush()
        return 0
    if len(argv) >= 3 and argv[1] == "-c":
        try:
            return serve(decode(argv[2]), compute, numpy=numpy)
        except BrokenPipeError:
            return 0
    sys.stderr.write("usage: %s -g | -c <parameters>\n" % argv[0])
    return 2
