# The two commands: `make run` and `make test`. Both install what they need first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# SANITIZE=ON builds everything under AddressSanitizer and UBSan (CI builds and tests once that
# way, in a folder of its own): `make test BUILD=build-ci SANITIZE=ON`.
SANITIZE ?= OFF
# BENCH=OFF leaves the benchmark programs out of the build (CI runs none of them, and under the
# sanitizers they cost about as much to link as the whole test suite); `make bench` builds them.
BENCH ?= ON
SANITIZER_ENV = ASAN_OPTIONS=$${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1} \
	UBSAN_OPTIONS=$${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

SANITIZE_BUILD ?= build-sanitize

.PHONY: deps configure build test check run bench clean sanitize

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DVEXLO_SANITIZE=$(SANITIZE) -DVEXLO_BUILD_BENCH=$(BENCH) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

test: build
	@$(MAKE) --no-print-directory check

# Runs the built suite without building (CI times the build and the run as steps of their own).
check:
	cd $(BUILD) && TZ=Asia/Vientiane QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} $(SANITIZER_ENV) \
		ctest --output-on-failure -j$(JOBS) --timeout 900

# What moves money and the server, under AddressSanitizer and UBSan, in a build folder of their
# own: the server, core, data and counter-screen test programs, $(JOBS) programs at a time. A
# failing program's output is shown; any report fails the run.
SANITIZE_TESTS ?= tests_ui_printing tests_ui_pos tests_data tests_server tests_core_sale tests_core tests_core_print
sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DVEXLO_SANITIZE=ON -DVEXLO_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS) --target vexlo-server $(SANITIZE_TESTS)
	cd $(SANITIZE_BUILD)/tests && export TZ=Asia/Vientiane QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} \
		ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 && \
		printf '%s\n' $(SANITIZE_TESTS) | xargs -P $(JOBS) -I{} sh -c \
		'if ./{} >{}.log 2>&1; then echo "sanitize: {} passed"; else cat {}.log; echo "sanitize: {} FAILED"; exit 1; fi'

# Builds only the application and the shop server it runs against; `make test` builds the rest.
run: configure
	@cmake --build $(BUILD) -j$(JOBS) --target vexlo-pos vexlo-server
	@bash scripts/run

bench: BENCH = ON
bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b" || exit 1; done

clean:
	rm -rf $(BUILD)
