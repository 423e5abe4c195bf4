# Everyday targets beside ./run and ./test. Everything builds into build/.
.PHONY: all build run test bench soak package install fresh-check clean

all: build

build:
	scripts/build.sh

run:
	./run

test:
	./test

# Benchmarks with their ratios; figures go into bench/README.md.
bench: build
	scripts/bench.sh

# Eight stations for ten minutes (SOAK_SECONDS to change it), one killed now and then.
soak: build
	scripts/soak.sh

package: build
	cmake --build build --target package

install: build
	cmake --install build

# A fresh Debian 12 root: clone, ./test, and install the package there.
fresh-check:
	scripts/fresh-check.sh

clean:
	rm -rf build
