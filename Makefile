# The two commands of a fresh machine: `make demo` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: demo test build bootstrap bench clean install install-gimp package web web-build

bootstrap:
	@scripts/bootstrap

$(BUILD)/build.ninja: | bootstrap
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# DESTDIR, when given, is put before PREFIX, as for any staged install.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The GIMP bridge into the user's GIMP 2.10 profile ($$GIMP2_DIRECTORY, else ~/.config/GIMP/2.10).
# Touching the program makes GIMP query it again at its next start, so a changed filter
# registers its parameters anew.
GIMP_PROFILE ?= $(or $(GIMP2_DIRECTORY),$(HOME)/.config/GIMP/2.10)
# The program, and everything it loads from beside itself.
GIMP_BRIDGE_FILES = corvantix-gimp corvantix.so corvantix-ui-qt.so
# Configured again, so a build made before libgimp was installed finds it now.
install-gimp: bootstrap $(BUILD)/build.ninja
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target corvantix_gimp corvantix_ui_qt
	install -d "$(GIMP_PROFILE)/plug-ins/corvantix-gimp"
	install -m 755 $(addprefix $(BUILD)/bin/,$(GIMP_BRIDGE_FILES)) "$(GIMP_PROFILE)/plug-ins/corvantix-gimp/"
	touch "$(GIMP_PROFILE)/plug-ins/corvantix-gimp/corvantix-gimp"

# The Debian package, $(BUILD)/corvantix_VERSION_ARCH.deb.
package: build
	cmake --build $(BUILD) --target package

# Only the program and the plug-in: the demo needs no test.
demo: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target corvantix_cli corvantix
	scripts/demo $(BUILD)

bench: bootstrap
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANTIX_TESTS=OFF -DCORVANTIX_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	scripts/bench $(BUILD)-bench

# The page in the browser: built into build-web/site/, served on http://127.0.0.1:8080/.
web-build: bootstrap
	JOBS=$(JOBS) scripts/web-build build-web

web: web-build
	scripts/web-serve build-web/site

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-tsan build-web
