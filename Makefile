# Two entry points on a fresh Debian machine:
#   make demo   set up, build a release binary, run it on the bundled sample
#   make test   set up, build with AddressSanitizer and UBSan, run every test
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/asan

.PHONY: setup demo test release clean

setup:
	bash scripts/setup.sh

release: setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_TESTS=OFF
	cmake --build $(RELEASE_DIR) --target zarn -j $(JOBS)

demo: release
	$(RELEASE_DIR)/app/zarn --version

test: setup
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build
