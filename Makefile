BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: setup configure build test install demo asan tsan bench clean

setup:
	./scripts/setup

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Installs the library, its headers, daruz.pc, the CMake package, the database scripts and
# create-demo-db under PREFIX.
install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target daruz
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Builds the library and the demo host, creates an embedded demo database from db/firebird and
# runs the host on it.
demo: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target daruz daruz_host
	./scripts/demo $(BUILD_DIR)

# Tests under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: setup
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDARUZ_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# The data tests (two threads with their own connections among them, row stores on several
# threads), the facade's service table filled from two threads and the library as a host loads it
# (two facades on two threads, the unload, two threads' transactions and code draws each on its own
# facade) under ThreadSanitizer.
tsan: setup
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDARUZ_TSAN=ON
	cmake --build build-tsan -j $(JOBS) --target platform_db_tests framework_backend_tests framework_data_tests data_drivers_tests facade_tests facade_library_tests library_host_tests
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -R '^(platform_db_tests|framework_backend_tests|framework_data_tests|data_drivers_tests|facade_services_threads|facade_library_tests|facade_library_unload|library_host_facade_threads|library_host_code_draw_threads)$$'

bench: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDARUZ_BENCH=ON
	cmake --build build-bench -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-bench
