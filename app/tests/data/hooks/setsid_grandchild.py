#!/usr/bin/python3
# Leaves a grandchild in a session of its own that holds stdout and stderr
# open; its pid goes to the file argv[1].
import os, subprocess, sys, time

grandchild = subprocess.Popen(["sleep", "30"], start_new_session=True)
with open(sys.argv[1], "w") as pid_file:
    pid_file.write(str(grandchild.pid))
os.write(1, b'{"protocol":"zarn-hook-v1","capabilities":["ocr"],"needs":[],"provides":[]}\n')
time.sleep(300)
