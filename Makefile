# Two commands do everything on a fresh machine: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
# Let the compiler cache serve builds of other checkouts of the same sources.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The cache lives in the checkout unless CCACHE_DIR names one: building and
# testing leave the user's home as it was.
export CCACHE_DIR ?= $(CURDIR)/.ccache

DEBS := cmake ninja-build g++ pkg-config ccache libgtest-dev libgmock-dev libonig-dev nkf tcl perl python3 bc \
        libx11-dev libxcb1-dev libxtst-dev qt6-base-dev fonts-ipafont-gothic fonts-ipafont-mincho xvfb
DEBS += libffi-dev libarchive-dev libarchive-tools lhasa
DEBS += libcurl4-openssl-dev python3-pyftpdlib
DEBS += libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
        gstreamer1.0-tools
DEBS += libsqlite3-dev unixodbc-dev libxlsxwriter-dev libsqliteodbc
DEBS += qt6-webengine-dev
# make package (dpkg-shlibdeps) and the checks of the installed desktop entry and MIME type
DEBS += dpkg-dev desktop-file-utils shared-mime-info
# the toolkit's own dialogs in Japanese (はい/いいえ, the file dialog)
DEBS += qt6-translations-l10n
# make bench: the form window's memory beside Python's Tk (bench/window_memory.sh)
DEBS += python3-tk x11-utils

# make install: PREFIX (default /usr/local), DESTDIR honoured; make package
# writes the .deb files into PACKAGE_DIR.
PREFIX      ?= /usr/local
DESTDIR     ?=
PACKAGE_DIR ?= $(BUILD)/packages

.PHONY: deps build build-asan run test test-asan bench fuzz fuzz-writes clean install uninstall package docs

deps:
	@missing=""; for p in $(DEBS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTAMA_SANITIZE=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The example form: in its window where a display exists (close it to end),
# else headless with the scripted user of examples/form.ev.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "$(BUILD)/tamakazu --window examples/form.tmk"; \
	  $(BUILD)/tamakazu --window examples/form.tmk; \
	else \
	  echo "$(BUILD)/tamakazu --headless --events examples/form.ev examples/form.tmk   (no display)"; \
	  $(BUILD)/tamakazu --headless --events examples/form.ev examples/form.tmk; \
	fi

# Outside a staging folder the desktop's caches learn the new MIME type,
# desktop entry and icon (where their tools are installed).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then \
	  if command -v update-mime-database >/dev/null; then update-mime-database "$(PREFIX)/share/mime"; fi; \
	  if command -v update-desktop-database >/dev/null; then update-desktop-database -q "$(PREFIX)/share/applications"; fi; \
	  if command -v gtk-update-icon-cache >/dev/null; then gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor" || true; fi; \
	fi

uninstall:
	@[ -f $(BUILD)/install_manifest.txt ] || { echo "nothing installed from $(BUILD)"; exit 1; }
	xargs -r -d '\n' rm -f -- < $(BUILD)/install_manifest.txt

package: build
	cpack --config $(BUILD)/CPackConfig.cmake -B "$(PACKAGE_DIR)"
	@ls -1 "$(PACKAGE_DIR)"/*.deb

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --timeout 300 -j $(JOBS)

test-fast: build
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)

# The fuzz driver under AddressSanitizer+UBSan, seeded with the program tests;
# findings (inputs and their reports) go to $(ASAN_BUILD)/fuzz-findings.
FUZZ_SECONDS ?= 180
fuzz: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tamakazu_fuzz
	$(ASAN_BUILD)/tamakazu_fuzz --seconds $(FUZZ_SECONDS) --out $(ASAN_BUILD)/fuzz-findings tests/programs

# The write-path mode: mutated programs that write, copy, unpack, link and
# rename with hostile names, at levels mid and low (as the user nobody when
# run as root; their writes confined to the fuzzer's folder by Landlock where
# the kernel has it), with canary files outside their folder; findings go to
# $(ASAN_BUILD)/fuzz-writes-findings.
fuzz-writes: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tamakazu_fuzz tamakazu
	$(ASAN_BUILD)/tamakazu_fuzz --writes --seconds $(FUZZ_SECONDS) --out $(ASAN_BUILD)/fuzz-writes-findings \
	  tests/security tests/programs

# The reference (docs/reference) from the command tables and the descriptions
# beside them (src/commands/*.desc, src/engine/system_words.desc).
docs: build
	$(BUILD)/tamakazu-docgen docs/reference

bench: build
	bench/run.sh $(BUILD)/tamakazu
	bench/window_memory.sh $(BUILD)/tamakazu

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
