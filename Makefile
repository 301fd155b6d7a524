# Everything a fresh machine needs: `make run` and `make test`. Each target
# first has scripts/install-deps install what it needs, and no more.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
CACHE = $(BUILD_DIR)/CMakeCache.txt
# The tests, tools and benchmarks as well as the program (for make test and
# make bench, each after installing what it needs).
CONFIGURE_TESTS = grep -qs '^AUTHORSIFT_BUILD_TESTS:BOOL=ON' $(CACHE) && \
  grep -qs '^AUTHORSIFT_BUILD_TOOLS:BOOL=ON' $(CACHE) || \
  $(CONFIGURE) -DAUTHORSIFT_BUILD_TESTS=ON -DAUTHORSIFT_BUILD_TOOLS=ON

.PHONY: all deps configure build run test bench clean fuzz demo

all: build

# What `make test` needs (`scripts/install-deps all` for every target's).
deps:
	@scripts/install-deps test

# A new build folder builds the program alone, which needs no test packages;
# one that `make test` has configured goes on building everything.
configure:
	@scripts/install-deps build
	@[ -f $(BUILD_DIR)/build.ninja ] || \
	  $(CONFIGURE) -DAUTHORSIFT_BUILD_TESTS=OFF -DAUTHORSIFT_BUILD_TOOLS=OFF

build: configure
	cmake --build $(BUILD_DIR)

# A real run needs the CA certificates the site is verified with.
run: build
	@scripts/install-deps run
	$(BUILD_DIR)/authorsift

test:
	@scripts/install-deps test
	@$(CONFIGURE_TESTS)
	cmake --build $(BUILD_DIR)
	cd $(BUILD_DIR) && ctest --output-on-failure -j2

# Every fuzz target for a short while (scripts/fuzz SECONDS for longer runs).
fuzz:
	@scripts/install-deps fuzz
	scripts/fuzz 20

# Every benchmark program, briefly, as one short table (scripts/bench);
# full results in $(BUILD_DIR)/bench/results/*.json for scripts/plot-bench.
# A folder configured before Google Benchmark was installed looks again.
bench:
	@scripts/install-deps bench
	@$(CONFIGURE_TESTS)
	@grep -qs '^benchmark_DIR:PATH=/' $(CACHE) || cmake -S . -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR)
	scripts/bench $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)

# Watch the real binary scan a loopback copy of the site through a proxy,
# inside a network namespace (needs root).
demo: configure
	@scripts/install-deps demo
	cmake --build $(BUILD_DIR) --target authorsift
	scripts/demo $(BUILD_DIR)/authorsift
