"""The value kind the function-ID tables hand each setting out with, for the test models' scripts:
a setting's option values must have it, or the sheets never find a chosen value equal to the
stored one (the description compiler refuses a model that does otherwise)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "model"))
import model_checks  # noqa: E402

_KINDS = model_checks.load_function_kinds(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "include", "dma_runs.def"))


def kind_of(fid):
    """The kind of the setting's values; KeyError for an ID the tables do not have."""
    return _KINDS[fid]


def without_settings(text, ids):
    """The model's text without its own settings of these IDs, which a test model gives anew."""
    import re
    for fid in ids:
        text, n = re.subn(r"\[\[setting\]\]\nid = %d\b[^\n]*\n.*?\n\]\n" % fid, "", text, count=1, flags=re.S)
    return text


def ids_of(settings_toml):
    """The setting IDs a piece of model text defines."""
    import re
    return [int(v, 0) for v in re.findall(r"\[\[setting\]\]\nid = (0x[0-9A-Fa-f]+|\d+)", settings_toml)]


def _setting_blocks(text):
    """(start, end, id) of each setting's block: from its header to the next header or section."""
    import re
    heads = [m.start() for m in re.finditer(r"^\[\[setting\]\]$", text, re.M)]
    out = []
    for at in heads:
        following = re.search(r"^(\[\[|# ----)", text[at + 1:], re.M)
        end = at + 1 + following.start() if following else len(text)
        m = re.match(r"\[\[setting\]\]\nid = (0x[0-9A-Fa-f]+|\d+)", text[at:])
        out.append((at, end, int(m.group(1), 0)))
    return out


def keep_own(text, shipped):
    """The test model's text with each setting it gives anew kept once: where a setting stands
    twice, the shipped model's own block of it goes."""
    own = {fid: shipped[a:b] for a, b, fid in _setting_blocks(shipped)}
    counts = {}
    for _, _, fid in _setting_blocks(text):
        counts[fid] = counts.get(fid, 0) + 1
    for fid, n in counts.items():
        if n > 1 and fid in own and text.count(own[fid]) >= 1:
            text = text.replace(own[fid], "", 1)
    return text
