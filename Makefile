# `make run` and `make test` do all set-up on a fresh Debian 12 machine.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench package clean

all: build

deps:
	./scripts/deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./scripts/run.sh $(BUILD_DIR)/zelt

test: build
	./scripts/test.sh $(BUILD_DIR)

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zelt_bench
	$(BUILD_DIR)/zelt_bench
	cd ui && npx vitest bench --run

# The release package, its signature and latest.json (docs/updates.md):
#   make package SIGNING_KEY=~/zelt.key [VERSION=0.3.5] [FEED=https://…/latest.json]
#                [UPDATE_PUBKEY=zelt.pub] [BASE_URL=https://…] [NOTES="…"] [PACKAGE_DIR=…]
PACKAGE_DIR ?= $(BUILD_DIR)/release
package: build
	./packaging/make_package.sh --build-dir $(BUILD_DIR) --signing-key "$(SIGNING_KEY)" --out-dir "$(PACKAGE_DIR)" \
	  $(if $(VERSION),--version "$(VERSION)") $(if $(FEED),--feed "$(FEED)") \
	  $(if $(UPDATE_PUBKEY),--public-key "$(UPDATE_PUBKEY)") $(if $(BASE_URL),--base-url "$(BASE_URL)") \
	  $(if $(NOTES),--notes "$$NOTES")

clean:
	rm -rf $(BUILD_DIR)
