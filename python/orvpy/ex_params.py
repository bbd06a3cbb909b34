"""The six number parameters, the selection and the extra kinds. With x
the centre trace's sample (its absolute value when "Mode" is "Absolute"):

  y = clip(sign * Gain * (Par_0 * x + Par_2 * x * x) + Par_1, Par_3, Par_4)
      + Par_5 + t

where sign is -1 when the "Sign" selection is "Flip", and t is the first
number in the file "Table" names (0 without one)."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import extattrib as xa  # noqa: E402

DESC = {
    "Input": "Input data",
    "Par_0": {"Name": "Scale", "Value": 1.0},
    "Par_1": {"Name": "Shift", "Value": 0.0},
    "Par_2": {"Name": "Square weight", "Value": 0.0},
    "Par_3": {"Name": "Clip low", "Value": -1e29},
    "Par_4": {"Name": "Clip high", "Value": 1e29},
    "Par_5": {"Name": "Offset", "Value": 0.0},
    "Select": {"Name": "Sign", "Values": ["Keep", "Flip"], "Selection": 0},
    "Gain": {"Type": "Number", "Value": 1.0},
    "Mode": {"Type": "Select", "Options": ["Value", "Absolute"],
             "Value": "Value"},
    "Table": {"Type": "File", "Value": ""},
}


def terms(pars):
    """The constants of the formula, from the parameters."""
    def par(i, default):
        return float(xa.value(pars, "Par_%d" % i, default))
    select = pars.get("Select")
    selection = int(select.get("Selection", 0)) \
        if isinstance(select, dict) else 0
    gain = float(xa.value(pars, "Gain", 1.0))
    mode = str(xa.value(pars, "Mode", "Value"))
    extra = 0.0
    table = str(xa.value(pars, "Table", ""))
    if table and os.path.isfile(table):
        with open(table) as fh:
            words = fh.read().split()
            if words:
                extra = float(words[0])
    return {"scale": par(0, 1.0), "shift": par(1, 0.0), "sq": par(2, 0.0),
            "lo": par(3, -1e29), "hi": par(4, 1e29), "off": par(5, 0.0),
            "sign": -1.0 if selection == 1 else 1.0, "gain": gain,
            "absolute": mode == "Absolute", "extra": extra}


def compute(inputs, trc, info, pars):
    t = terms(pars)
    n = trc.nrsamples
    centre = info.nrtraces // 2
    out = []
    for x in inputs[centre * n:(centre + 1) * n]:
        if t["absolute"]:
            x = abs(x)
        y = t["sign"] * t["gain"] * (t["scale"] * x + t["sq"] * x * x) \
            + t["shift"]
        y = min(max(y, t["lo"]), t["hi"]) + t["off"] + t["extra"]
        out.append(y)
    return out


if __name__ == "__main__":
    sys.exit(xa.run(DESC, compute))
