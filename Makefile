# The two commands: `make run` sets up, builds and opens the launcher on a demo data folder;
# `make test` sets up, builds and runs every test. Both install what is missing first.
# `make install PREFIX=DIR` and `make package` give the launcher to keep or hand on.
BUILD := build
JOBS := $(shell nproc)
SETUP := tools/setup.sh
PREFIX :=

# A failing step stops make with its own message: pipefail keeps the set-up's exit status
# through the pipe that picks out its last line.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -ec

.PHONY: run test build configure install package clean

# CMake runs only for a new build folder or dependencies that moved: the build re-runs it
# itself when a CMakeLists.txt changes.
configure:
	@deps=$$($(SETUP) | tail -n1) && \
	  if [ ! -f $(BUILD)/build.ninja ] || \
	     [ "$$(sed -n 's/^QUORVEX_DEPS:[A-Z]*=//p' $(BUILD)/CMakeCache.txt 2>/dev/null)" != "$$deps" ]; then \
	    cmake -S . -B $(BUILD) -G Ninja -DQUORVEX_DEPS="$$deps" >/dev/null; \
	  fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The demo data folder lives in the build tree, so trying the launcher never touches the
# user's own settings; the generated reference ROM set sits in "rom" beside the launcher. The
# stand-in game plays for four seconds, so Play shows "Playing…" and then the end. Only what
# the demo runs is built (the launcher, the stand-in, the set maker); `make test` builds the rest.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target quorvex-launcher game_stand_in make_rom_set
	@if [ -x $(BUILD)/bin/make_rom_set ] && [ ! -e $(BUILD)/bin/rom/quorvex.zip ]; then \
	  $(BUILD)/bin/make_rom_set $(BUILD)/bin/rom; fi
	QUORVEX_HOME=$(CURDIR)/$(BUILD)/demo-home QUORVEX_STAND_IN_WAIT_MS=4000 $(BUILD)/bin/quorvex-launcher

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

# What the two below ship: the launcher and the files beside it (icons, notices, manual page).
SHIPPED := quorvex-launcher package_files

# A folder that runs wherever it is copied: DIR/bin/quorvex-launcher, SDL inside it. The folder
# is asked for before anything is set up or built. Its folders are made 0755 whatever the
# caller's umask (CMake's folder permissions pass through it), so others can run what is in it.
install:
	@[ -n "$(PREFIX)" ] || { echo "make install: name the folder, as in make install PREFIX=DIR" >&2; exit 2; }
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target $(SHIPPED)
	umask 022 && cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# build/quorvex-launcher-VERSION-Linux.tar.gz and build/quorvex-launcher_VERSION_ARCH.deb, the
# same bytes whoever makes them under whatever umask (packaging/make_packages.sh).
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(SHIPPED)
	packaging/make_packages.sh $(BUILD) $(BUILD)

clean:
	rm -rf $(BUILD)
