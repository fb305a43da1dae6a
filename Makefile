# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test bench screenshots format format-check clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) > $(BUILD_DIR).configure.log 2>&1 || { cat $(BUILD_DIR).configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run-sample $(BUILD_DIR)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Every benchmark against its targets, one table of figures at the end (not run by CI).
bench: build
	@bash scripts/run-benches $(BUILD_DIR)

# The README's pictures of the windows, in both looks.
screenshots: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) -t screenshots
	@$(BUILD_DIR)/tools/screenshots docs/screenshots

format:
	@git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD_DIR)
