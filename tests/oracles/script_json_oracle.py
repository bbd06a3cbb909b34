"""Reference texts for the script exchange, from Python's own json and
urllib.parse modules.

  dump SEED COUNT   random JSON texts (T) with the value the lenient reader
                    must give (E): strings trimmed of ASCII white space,
                    null array elements dropped, keys as written
  load              hex texts on stdin, one a line; each is read by
                    json.loads (strict) and given back canonically (C) or
                    as an error (X)
  percent SEED COUNT  byte strings with their encoding (P) and texts with
                    their decoding by unquote_to_bytes (D)

Canonical form: n, t, f, i<int>;, d<16 hex of the double>;, s<hex utf-8>;,
a<count>:<items>, o<count>:(k<hex key>;<value>)* with keys in byte order.
"""
import json
import random
import struct
import sys
import urllib.parse

WS = b" \t\n\v\f\r"
POOL = ([chr(c) for c in range(0x20, 0x7f)] * 3 + [chr(c) for c in range(0x20)]
        + ["\x7f", "\u00e9", "\u20ac", "\u4e2d", "\U0001f600", "\\", '"', "/"] * 2)


def canon_double(x):
    return "d%016x;" % struct.unpack("<Q", struct.pack("<d", x))[0]


def canon(v, raw_keys=None, lenient=False):
    """raw_keys: function giving the key as it stands in the text"""
    if v is None:
        return "n"
    if v is True:
        return "t"
    if v is False:
        return "f"
    if isinstance(v, int):
        if lenient and not -2**31 <= v < 2**31:
            return canon_double(float(v))
        return "i%d;" % v
    if isinstance(v, float):
        return canon_double(v)
    if isinstance(v, str):
        b = v.encode("utf-8", "surrogatepass")
        return "s%s;" % (b.strip(WS) if lenient else b).hex()
    if isinstance(v, list):
        items = [x for x in v if not (lenient and x is None)]
        return "a%d:" % len(items) + "".join(canon(x, raw_keys, lenient) for x in items)
    if isinstance(v, dict):
        keyed = sorted(((raw_keys(k) if raw_keys else k.encode("utf-8", "surrogatepass")), x)
                       for k, x in v.items())
        return "o%d:" % len(keyed) + "".join(
            "k%s;" % kb.hex() + canon(x, raw_keys, lenient) for kb, x in keyed)
    raise TypeError(type(v))


def rnd_text(r, maxlen):
    return "".join(r.choice(POOL) for _ in range(r.randint(0, maxlen)))


def rnd_number(r):
    kind = r.randrange(6)
    if kind == 0:
        return r.randint(-1000, 1000)
    if kind == 1:
        return r.choice([2**31 - 1, -2**31, 2**31, -2**31 - 1, 2**53 + 1, 2**63,
                         -2**64, 10**30, 0])
    if kind == 2:
        while True:
            x = struct.unpack("<d", r.getrandbits(64).to_bytes(8, "little"))[0]
            if x == x and abs(x) != float("inf"):
                return x
    if kind == 3:
        return r.choice([0.5, -0.0, 1e-7, 5e-324, 2.2250738585072014e-308,
                         1.7976931348623157e308, 0.1, 1e22, 123456789.125, 3.0])
    if kind == 4:
        return r.uniform(-1e6, 1e6)
    return r.random() * 10 ** r.randint(-30, 30)


def rnd_value(r, depth):
    kind = r.randrange(8 if depth < 4 else 5)
    if kind == 0:
        return rnd_text(r, 12)
    if kind == 1:
        return rnd_number(r)
    if kind == 2:
        return r.choice([True, False, None])
    if kind in (3, 4):
        return rnd_number(r) if kind == 3 else rnd_text(r, 6)
    if kind in (5, 6):
        return {rnd_key(r): rnd_value(r, depth + 1) for _ in range(r.randint(0, 5))}
    return [rnd_value(r, depth + 1) for _ in range(r.randint(0, 5))]


def rnd_key(r):
    key = ""
    while not key:
        key = rnd_text(r, 8)
    return key


def dump(seed, count):
    r = random.Random(seed)
    out = []
    for _ in range(count):
        top = r.choice([dict, list])
        v = rnd_value(r, 0)
        v = {rnd_key(r): v} if top is dict else [v, rnd_value(r, 1)]
        ascii_ = r.random() < 0.5
        style = r.randrange(4)
        kwargs = {"ensure_ascii": ascii_}
        if style == 1:
            kwargs["separators"] = (",", ":")
        elif style == 2:
            kwargs["indent"] = 2
        elif style == 3:
            kwargs["indent"] = "\t"
        text = json.dumps(v, **kwargs)
        raw = lambda k: json.dumps(k, ensure_ascii=ascii_)[1:-1].encode("utf-8")
        out.append("T %s" % text.encode("utf-8").hex())
        out.append("E %s" % canon(v, raw, lenient=True))
    print("\n".join(out))


def load():
    out = []
    for line in sys.stdin.read().split("\n"):
        if not line:
            continue
        try:
            v = json.loads(bytes.fromhex(line).decode("utf-8"))
            out.append("C %s" % canon(v))
        except Exception as exc:  # reported to the test as it is
            out.append("X %s" % str(exc).replace("\n", " "))
    print("\n".join(out))


def percent(seed, count):
    r = random.Random(seed)
    out = []
    for i in range(count):
        b = bytes(r.randrange(256) for _ in range(r.randint(0, 40)))
        if i < 256:
            b = bytes([i]) + b
        q = urllib.parse.quote(b, safe="")
        # quote always leaves these four plain; the exchange encodes them too
        for ch, enc in (("_", "%5F"), (".", "%2E"), ("-", "%2D"), ("~", "%7E")):
            q = q.replace(ch, enc)
        out.append("P x%s x%s" % (b.hex(), q.encode().hex()))

        parts = []
        for _ in range(r.randint(0, 20)):
            if r.random() < 0.4:
                hx = "%02x" % r.randrange(256)
                parts.append("%" + "".join(c.upper() if r.random() < 0.5 else c for c in hx))
            else:
                parts.append(chr(r.randrange(0x20, 0x7f)).replace("%", "a"))
        tail = r.choice(["", "", "%", "%4", "%F"])
        text = "".join(parts) + tail
        out.append("D x%s x%s" % (text.encode().hex(), urllib.parse.unquote_to_bytes(text).hex()))
    print("\n".join(out))


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "dump":
        dump(int(sys.argv[2]), int(sys.argv[3]))
    elif mode == "load":
        load()
    elif mode == "percent":
        percent(int(sys.argv[2]), int(sys.argv[3]))
    else:
        sys.exit("unknown mode " + mode)
