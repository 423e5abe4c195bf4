#!/usr/bin/env python3
"""Draws store_bench's time per operation against the record count, log-log, one panel per
operation with the store and SQLite side by side.

    build/bin/store_bench --benchmark_format=json > store.json
    python3 bench/plot_store_growth.py store.json [more.json ...] -o bench/store-growth.png

Several JSON files may be given (such as a separate run at 10^7); a later file's figure for the
same benchmark and size wins. Medians are taken when the run had repetitions. Needs gnuplot with
the pngcairo terminal.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

# Panel title, then (benchmark name without its size, legend) in drawing order.
PANELS = [
    ("add", [("BM_StoreAdd", "store"),
             ("BM_SqliteAdd/wal_full", "SQLite WAL FULL"),
             ("BM_SqliteAdd/rollback_full", "SQLite rollback FULL"),
             ("BM_SqliteAdd/wal_normal", "SQLite WAL NORMAL")]),
    ("change a title", [("BM_StoreChange", "store"),
                        ("BM_SqliteChange/wal_full", "SQLite WAL FULL"),
                        ("BM_SqliteChange/rollback_full", "SQLite rollback FULL"),
                        ("BM_SqliteChange/wal_normal", "SQLite WAL NORMAL")]),
    ("delete", [("BM_StoreDelete", "store"),
                ("BM_SqliteDelete/wal_full", "SQLite WAL FULL"),
                ("BM_SqliteDelete/rollback_full", "SQLite rollback FULL"),
                ("BM_SqliteDelete/wal_normal", "SQLite WAL NORMAL")]),
    ("rename a category (1/40 of the records)",
     [("BM_StoreRenameCategoryInChangeBatch", "store, change batch"),
      ("BM_StoreRenameCategory", "store, one rewrite at a time"),
      ("BM_SqliteRenameCategory/wal_full", "SQLite WAL FULL"),
      ("BM_SqliteRenameCategory/rollback_full", "SQLite rollback FULL"),
      ("BM_SqliteRenameCategory/wal_normal", "SQLite WAL NORMAL")]),
    ("seek and read 17 more", [("BM_StoreSeekAndRead17InReadScope", "store, read scope"),
                               ("BM_StoreSeekAndRead17", "store, each read alone"),
                               ("BM_SqliteSeekAndRead17", "SQLite")]),
    ("n-th entry + ordinal", [("BM_StoreOrdinalAndNth", "store"),
                              ("BM_SqliteOrdinalAndNth", "SQLite OFFSET + COUNT")]),
    ("rebuild all keys", [("BM_StoreRebuild", "store"),
                          ("BM_SqliteReindex", "SQLite REINDEX")]),
    ("open a clean file", [("BM_StoreOpenClean", "store")]),
]

# The same colour for the same contender in every panel; a second way of the store's dashed.
STYLES = {
    "store": "lc rgb '#9400d3'",
    "SQLite WAL FULL": "lc rgb '#009e73'",
    "SQLite rollback FULL": "lc rgb '#0072b2'",
    "SQLite WAL NORMAL": "lc rgb '#e69f00'",
}


def style(legend, number):
    for name, colour in STYLES.items():
        if legend == name:
            return colour
    if legend.startswith("store"):
        return STYLES["store"] + (" dt 2" if number else "")
    return STYLES["SQLite WAL FULL"]


UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def figures(paths):
    """{(name without size, size): seconds per operation}, medians when there are any."""
    plain, medians = {}, {}
    for path in paths:
        with open(path) as f:
            report = json.load(f)
        for run in report["benchmarks"]:
            if run.get("error_occurred"):
                continue
            # "BM_StoreRebuild/10000/iterations:2": the size is the last part that is a number.
            parts = run.get("run_name", run["name"]).split("/")
            sizes = [i for i, part in enumerate(parts) if part.isdigit()]
            if not sizes:
                continue
            base, size = "/".join(parts[:sizes[-1]]), parts[sizes[-1]]
            seconds = run["real_time"] * UNIT_SECONDS[run.get("time_unit", "ns")]
            if run.get("run_type") == "aggregate":
                if run.get("aggregate_name") == "median":
                    medians[(base, int(size))] = seconds
            else:
                plain.setdefault((base, int(size)), []).append(seconds)
    result = {key: sorted(values)[len(values) // 2] for key, values in plain.items()}
    result.update(medians)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("json", nargs="+")
    parser.add_argument("-o", "--output", default="bench/store-growth.png")
    args = parser.parse_args()
    data = figures(args.json)
    if not data:
        sys.exit("no benchmark figures in " + ", ".join(args.json))

    with tempfile.TemporaryDirectory() as work:
        script = [
            "set terminal pngcairo size 1600,1700 font 'Sans,10'",
            "set output '%s'" % os.path.abspath(args.output),
            "set logscale xy",
            "set format x '10^{%L}'",
            "set format y '10^{%L}'",
            "unset xlabel",
            "set ylabel 'seconds per operation'",
            "set grid",
            "set key below font ',9'",
            "set xrange [5000:20000000]",
            "set multiplot layout 4,2 title 'store\\_bench: time per operation against the "
            "number of records (log-log)'",
        ]
        for index, (title, series) in enumerate(PANELS):
            plots = []
            for number, (base, legend) in enumerate(series):
                points = sorted((n, s) for (b, n), s in data.items() if b == base)
                if not points:
                    continue
                path = os.path.join(work, "%d-%d.dat" % (index, number))
                with open(path, "w") as f:
                    f.writelines("%d %.9g\n" % point for point in points)
                plots.append("'%s' using 1:2 with linespoints lw 2 pt 7 %s title '%s'" %
                             (path, style(legend, number), legend))
            if plots:
                script.append("set title '%s'" % title)
                script.append("plot " + ", ".join(plots))
            else:
                script.append("set title '%s (no figures)'" % title)
                script.append("plot 1 with dots notitle")
        script.append("unset multiplot")
        subprocess.run(["gnuplot"], input="\n".join(script) + "\n", text=True, check=True)
    print("wrote", args.output)


if __name__ == "__main__":
    main()
