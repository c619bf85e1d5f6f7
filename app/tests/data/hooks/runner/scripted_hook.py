#!/usr/bin/python3
"""A hook whose behaviour a test writes down in a JSON file, the one argument.

Keys of the file (all optional):
  handshake   the first line: a string as it is, an object as JSON, absent for none
  log         a file each request line is appended to, followed, for a request
              with an image path, by {"image_exists": ..., "image_size": ...,
              "images_in_dir": the sorted names of the files beside the image}
  answers     answer lines in turn (strings as they are, anything else as JSON);
              the last one repeats; default {}
  by_page     answers by page index (a string key), before `answers`
  exit_at     end the process instead of answering request number N (from 0)
  sleep_at    sleep 300 seconds instead of answering request number N
  pid_file    a file the hook's process id is appended to, one line
"""
import json
import os
import struct
import sys
import time

config = json.load(open(sys.argv[1]))
log = open(config["log"], "a") if config.get("log") else None
if config.get("pid_file"):
    with open(config["pid_file"], "a") as f:
        f.write("%d\n" % os.getpid())


def emit(value):
    sys.stdout.write((value if isinstance(value, str) else json.dumps(value)) + "\n")
    sys.stdout.flush()


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return list(struct.unpack(">II", head[16:24]))


if "handshake" in config:
    emit(config["handshake"])
answers = config.get("answers", [{}])
count = 0
for line in sys.stdin:
    request = json.loads(line)
    if log:
        log.write(line if line.endswith("\n") else line + "\n")
        if "image_path" in request:
            exists = os.path.exists(request["image_path"])
            folder = os.path.dirname(request["image_path"])
            log.write(json.dumps({"image_exists": exists,
                                  "image_size": png_size(request["image_path"]) if exists else None,
                                  "images_in_dir": sorted(os.listdir(folder)) if os.path.isdir(folder) else []})
                      + "\n")
        log.flush()
    if config.get("exit_at") == count:
        sys.exit(0)
    if config.get("sleep_at") == count:
        time.sleep(300)
    page = str(request.get("page_index", ""))
    if page in config.get("by_page", {}):
        emit(config["by_page"][page])
    else:
        emit(answers[min(count, len(answers) - 1)])
    count += 1
