#!/usr/bin/python3
# Writes 5 MiB of standard error in 1 KiB lines, then its handshake.
import os, time

line = b"x" * 1023 + b"\n"
for _ in range(5 * 1024):
    os.write(2, line)
os.write(1, b'{"protocol":"zarn-hook-v1","capabilities":["ocr"],"needs":[],"provides":[]}\n')
time.sleep(300)
