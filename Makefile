# Everything a fresh machine needs: `make run` and `make test`.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench clean fuzz

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	@scripts/install-deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: deps configure
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/authorsift

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j2

# Every fuzz target for a short while (scripts/fuzz SECONDS for longer runs).
fuzz: deps
	scripts/fuzz 20

# Every benchmark program, briefly, as one short table (scripts/bench);
# full results in $(BUILD_DIR)/bench/results/*.json for scripts/plot-bench.
bench: build
	scripts/bench $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)

# Every allocation of a short walk failing in turn, and the other torture
# runs (scripts/torture; needs root).
.PHONY: torture
torture: deps
	scripts/torture

# Watch the real binary scan a loopback copy of the site through a proxy,
# inside a network namespace (needs root).
.PHONY: demo
demo: deps configure
	cmake --build $(BUILD_DIR) --target authorsift
	scripts/demo $(BUILD_DIR)/authorsift
