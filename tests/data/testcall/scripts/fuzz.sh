#!/bin/sh
# Fails in the case "fuzz" alone.
echo "fuzz.sh $*: case $TESTCALL"
[ "$TESTCALL" != fuzz ]
