#!/bin/sh
# Nothing to install.
