#!/usr/bin/python3
# Shakes hands, then never reads its standard input.
import os, time

os.write(1, b'{"protocol":"zarn-hook-v1","capabilities":["ocr"],"needs":[],"provides":[]}\n')
time.sleep(300)
