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

# The Debian package, checked by lintian (errors and warnings fail) when lintian is installed.
package: build
	cmake --build build --target package
	@if command -v lintian >/dev/null; then \
	  lintian --fail-on error,warning build/sermora_*.deb && echo "lintian: the package is clean"; \
	else echo "lintian is not installed: the package was not checked"; fi

install: build
	cmake --install build

# A fresh Debian 12 root: clone, ./test, and install the package there.
fresh-check:
	scripts/fresh-check.sh

clean:
	rm -rf build
