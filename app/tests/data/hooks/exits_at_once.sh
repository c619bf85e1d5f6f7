#!/bin/sh
# Ends before writing anything.
exit 0
