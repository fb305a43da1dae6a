# The two commands of the README: `make run` and `make test`; the Windows
# build with `make windows`, `make test-windows` and `make windows-package`.
BUILD_DIR ?= build
WINDOWS_DIR ?= build-windows
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test bench screenshots format format-check clean windows test-windows windows-package windows-screenshots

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

# 64-bit Windows, cross-built with mingw-w64; the tests run under wine64.
windows: setup
	@cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(CMAKE_ARGS) \
	  > $(WINDOWS_DIR).configure.log 2>&1 || { cat $(WINDOWS_DIR).configure.log; exit 1; }
	@cmake --build $(WINDOWS_DIR) -j $(JOBS)

# The zip and the installer: build-windows/packwright-<version>-win64.zip and
# build-windows/packwright-<version>-setup.exe.
windows-package: windows
	@cmake --build $(WINDOWS_DIR) --target windows-package

# The Linux build's analyze-ps and packwright are the reference the Windows output must match.
test-windows: windows
	@cmake --build $(BUILD_DIR) --target analyze-ps packwright > /dev/null 2>&1 || true
	@bash scripts/test-windows $(WINDOWS_DIR) $(JOBS) $(BUILD_DIR)

# Every benchmark against its targets, one table of figures at the end (not run by CI).
bench: build
	@bash scripts/run-benches $(BUILD_DIR)

# The README's pictures of the windows, in both looks.
screenshots: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) -t screenshots
	@$(BUILD_DIR)/tools/screenshots docs/screenshots

# The README's pictures of the Windows build's windows, under wine with Xvfb.
windows-screenshots: windows
	@cmake --build $(WINDOWS_DIR) -t screenshots
	@bash scripts/windows-screenshots $(WINDOWS_DIR) docs/screenshots

format:
	@git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_DIR)
