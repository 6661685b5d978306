BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
DEB_DIR ?= build-deb

.PHONY: all build run test clean install deb bench fuzz

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/spiraldo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The program and its manual page; DESTDIR, when set, is put before PREFIX.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, its suite run during the build unless
# DEB_BUILD_OPTIONS=nocheck. dpkg-buildpackage writes beside the tree: what the
# .changes lists, and the .changes itself, is moved from there into DEB_DIR.
deb:
	rm -rf $(DEB_DIR)
	dpkg-buildpackage -us -uc -b -j$(JOBS) --post-clean
	mkdir -p $(DEB_DIR)
	changes=../spiraldo_$$(dpkg-parsechangelog -S Version)_$$(dpkg-architecture -q DEB_HOST_ARCH).changes && \
	for file in $$(sed -n 's/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' $$changes); do mv -f ../$$file $(DEB_DIR)/; done && \
	mv -f $$changes $(DEB_DIR)/
	ls $(DEB_DIR)

# Benchmarks in a build of their own (same build type as the program's):
# the engine under Google Benchmark, then the program as a process.
bench:
	cmake -S . -B $(BENCH_BUILD) -DSPIRALDO_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/spiraldo_bench
	bench/process_bench $(BENCH_BUILD)/spiraldo
	bench/terminal_bytes $(BENCH_BUILD)/spiraldo
	bench/echo_latency $(BENCH_BUILD)/spiraldo

# The session fuzzer (clang with its fuzzer runtime), for FUZZ_SECONDS.
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DSPIRALDO_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target spiraldo_fuzz
	mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/spiraldo_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -dict=fuzz/spiraldo.dict \
		-artifact_prefix=$(FUZZ_BUILD)/ \
		-print_final_stats=1 $(FUZZ_BUILD)/corpus fuzz/corpus

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(DEB_DIR)
