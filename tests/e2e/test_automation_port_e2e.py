"""The automation port of a real run: with a manual clock, time moves only by "step" and a
screenshot of the headless run is a PNG of the canvas; without one, "step" is refused and frames
run by themselves; bad requests get ok:false and the run goes on."""

import json
import os
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Client, E2EError  # noqa: E402


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise E2EError(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def raw(client, line):
    """Sends one line as it is and reads the one answer line."""
    client.sock.sendall((line + "\n").encode())
    return json.loads(client.reader.readline())


def manual_clock():
    with Client(manual_clock=True) as c:
        before = c.ok("screen")
        time.sleep(0.5)
        still = c.ok("screen")
        if still["frame"] != before["frame"] or still["time"] != before["time"]:
            raise E2EError(f"time moved without a step: {before} -> {still}")
        c.ok("step", frames=90, dt=0.1)
        after = c.ok("screen")
        if after["frame"] != before["frame"] + 90 or abs(after["time"] - before["time"] - 9) > 1e-6:
            raise E2EError(f"step did not advance 90 frames of 0.1 s: {before} -> {after}")
        shot = os.path.join(tempfile.mkdtemp(prefix="ludo-e2e-shot-"), "splash.png")
        c.ok("screenshot", file=shot)
        w, h = png_size(shot)
        if (w, h) != (540, 960):
            raise E2EError(f"screenshot is {w}x{h}")
        for line, error in [("not json", "not a JSON object"),
                            ('{"id":1,"op":"warp"}', "unknown op"),
                            ('{"id":2,"op":"tap","name":"NoSuchNode"}', "no node named")]:
            answer = raw(c, line)
            if answer.get("ok") is not False or error not in answer.get("error", ""):
                raise E2EError(f"{line!r} answered {answer}")
        if not c.screen():
            raise E2EError("the run did not go on after bad requests")


def real_time():
    with Client() as c:
        answer = c.request("step", frames=1)
        if answer.get("ok") is not False or "--manual-clock" not in answer.get("error", ""):
            raise E2EError(f"step was not refused in a real-time run: {answer}")
        first = c.ok("screen")["frame"]
        c.wait(lambda c: c.ok("screen")["frame"] >= first + 30, 10, "frames to run by themselves")


def main():
    manual_clock()
    real_time()
    print("ok")


if __name__ == "__main__":
    main()
