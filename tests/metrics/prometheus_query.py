#!/usr/bin/python3
"""Prints the value of the first sample of an instant query to Prometheus.

  prometheus_query.py BASE_URL QUERY

Prints nothing (and exits 0) when the query has no sample yet; exits 1 when
Prometheus does not answer.
"""
import json
import sys
import urllib.parse
import urllib.request

base, query = sys.argv[1], sys.argv[2]
try:
    with urllib.request.urlopen(f"{base}/api/v1/query?" + urllib.parse.urlencode({"query": query}), timeout=5) as r:
        answer = json.load(r)
except OSError:
    sys.exit(1)
result = answer.get("data", {}).get("result", [])
if result:
    print(result[0]["value"][1])
