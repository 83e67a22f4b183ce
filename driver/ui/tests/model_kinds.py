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
