#!/usr/bin/python3
# After the handshake, one JSON string line of argv[1] bytes, then a short line.
import os, sys

size = int(sys.argv[1])
os.write(1, b'{"protocol":"zarn-hook-v1","capabilities":["ocr"],"needs":[],"provides":[]}\n')
os.write(1, b'"' + b"a" * (size - 2) + b'"\n')
os.write(1, b'{"after":1}\n')
sys.stdin.read()
