# The two commands: `make run` sets up, builds and opens the launcher on a demo data folder;
# `make test` sets up, builds and runs every test. Both install what is missing first.
BUILD := build
JOBS := $(shell nproc)

.PHONY: run test build configure clean

configure:
	@deps=$$(tools/setup.sh | tail -n1) && \
	  cmake -S . -B $(BUILD) -G Ninja -DQUORVEX_DEPS="$$deps" >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The demo data folder lives in the build tree, so trying the launcher never touches the
# user's own settings; the generated reference ROM set sits in "rom" beside the launcher.
run: build
	@if [ -x $(BUILD)/bin/make_rom_set ] && [ ! -e $(BUILD)/bin/rom/quorvex.zip ]; then \
	  $(BUILD)/bin/make_rom_set $(BUILD)/bin/rom; fi
	QUORVEX_HOME=$(CURDIR)/$(BUILD)/demo-home $(BUILD)/bin/quorvex-launcher

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

clean:
	rm -rf $(BUILD)
