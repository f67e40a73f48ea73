"""Averages the weights of several networks of one kind (table grid or layout) into one checkpoint.

    /usr/bin/python3 -m average --out RUN/average.pt \
        0.4=../../Resources/Models/TableEncoder.mlpackage/model.pt 0.2=RUN_A/last.pt 0.2=RUN_B/last.pt ...

(from tools/modelkit). Each argument is WEIGHT=PATH, PATH a training checkpoint or an exported
model.pt (whose `net` module is the network); the weights are normalised to sum to one. Fine-tunes
from one starting point stay close enough in weight space that their mean is a network of its own:
it keeps most of what each run learnt, while their separate mistakes on real pages, which differ
from run to run, average out. Integer buffers (batch counts) are taken from the first network. The
result is a checkpoint that tables/export.py and layout.export read (a layout one is calibrated
anew, as any fine-tune).
"""
import argparse
import sys

import torch


def network(path):
    """The network's state dict from a training checkpoint or an exported model."""
    try:
        exported = torch.jit.load(path, map_location="cpu")
    except RuntimeError:
        return torch.load(path, map_location="cpu")["model"]
    return {k[len("net."):]: v for k, v in exported.state_dict().items() if k.startswith("net.")}


def weighted(argument):
    weight, sep, path = argument.partition("=")
    if not sep:
        raise argparse.ArgumentTypeError(f"expected WEIGHT=PATH, got {argument!r}")
    try:
        value = float(weight)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a weight: {weight!r}") from None
    if value <= 0:
        raise argparse.ArgumentTypeError(f"weights must be positive: {argument!r}")
    return value, path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("networks", nargs="+", type=weighted, help="WEIGHT=PATH")
    args = ap.parse_args()
    total = sum(w for w, _ in args.networks)
    mean = None
    for w, path in args.networks:
        state = network(path)
        if mean is None:
            mean = {k: v.float() * (w / total) if v.is_floating_point() else v.clone() for k, v in state.items()}
            continue
        if state.keys() != mean.keys():
            sys.exit(f"{path}: not the same network as {args.networks[0][1]}")
        for k, v in state.items():
            if v.is_floating_point():
                mean[k] += v.float() * (w / total)
    torch.save(dict(model=mean, step=0, seen=0), args.out)
    print(f"wrote {args.out}: the mean of {len(args.networks)} networks")


if __name__ == "__main__":
    main()
