#!/usr/bin/python3
# After the handshake, 100,000 short lines nobody asked for, then waits.
import os, sys, time

out = [b'{"protocol":"zarn-hook-v1","capabilities":["ocr"],"needs":[],"provides":[]}\n']
out += [b'{"i":%d}\n' % i for i in range(100000)]
os.write(1, b"".join(out))
time.sleep(300)
