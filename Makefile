# Everything a fresh machine needs: `make run` and `make test`. Each target
# first has scripts/install-deps install what it needs, and no more.
BUILD_DIR ?= build
PACKAGE_BUILD_DIR ?= build-package
CMAKE_FLAGS ?=
# make install: under $(DESTDIR)$(PREFIX), as GNU makefiles have it.
PREFIX ?= /usr/local
DESTDIR ?=

# Every build folder is configured by a preset of CMakePresets.json, which
# says what each holds; $(call PRESET,NAME,FOLDER) configures FOLDER by it.
PRESET = cmake --preset $(1) -B $(2) $(CMAKE_FLAGS)

.PHONY: all deps configure build run test bench clean fuzz demo \
        install uninstall package package-test dist

all: build

# What `make test` needs (`scripts/install-deps all` for every target's).
deps:
	@scripts/install-deps test

# A new build folder builds the program alone (preset program), which needs
# no test packages; one that `make test` has configured (preset dev) goes on
# building everything.
configure:
	@scripts/install-deps build
	@[ -f $(BUILD_DIR)/build.ninja ] || $(call PRESET,program,$(BUILD_DIR))

build: configure
	cmake --build $(BUILD_DIR)

# A real run needs the CA certificates the site is verified with.
run: build
	@scripts/install-deps run
	$(BUILD_DIR)/authorsift

# The tests, tools and benchmarks as well as the program, from now on in this
# folder (make build keeps to it).
test:
	@scripts/install-deps test
	@$(call PRESET,dev,$(BUILD_DIR))
	cmake --build $(BUILD_DIR)
	cd $(BUILD_DIR) && ctest --output-on-failure -j2

# Every fuzz target for a short while (scripts/fuzz SECONDS for longer runs).
fuzz:
	@scripts/install-deps fuzz
	scripts/fuzz 20

# Every benchmark program, briefly, as one short table (scripts/bench);
# full results in $(BUILD_DIR)/bench/results/*.json for scripts/plot-bench.
# Configuring again finds Google Benchmark if it was installed since.
bench:
	@scripts/install-deps bench
	@$(call PRESET,dev,$(BUILD_DIR))
	cmake --build $(BUILD_DIR)
	scripts/bench $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)

# The whole suite built with gcov's counters in build-coverage/, and the
# report of what it reaches (scripts/coverage; needs root, as make test).
.PHONY: coverage
coverage:
	scripts/coverage

# Every allocation of a short walk failing in turn, and the other torture
# runs (scripts/torture; needs root).
.PHONY: torture
torture: deps
	scripts/torture

# Watch the real binary scan a loopback copy of the site through a proxy,
# inside a network namespace (needs root, so said before anything is built).
demo:
	@[ "$$(id -u)" = 0 ] || { echo "make demo: needs root, to make a network namespace" \
	  "of its own (unshare): run sudo make demo" >&2; exit 1; }
	@$(MAKE) --no-print-directory configure
	@scripts/install-deps demo
	cmake --build $(BUILD_DIR) --target authorsift
	scripts/demo $(BUILD_DIR)/authorsift

# Under $(DESTDIR)$(PREFIX): the program (bin/authorsift, share/man/man1/
# authorsift.1) and the libraries (archives, headers under include/authorsift,
# the CMake package and pkg-config files); COMPONENT=program or COMPONENT=dev
# installs one of the two (cmake/install.cmake). CMake lists what it
# installed in $(BUILD_DIR)/install_manifest.txt without DESTDIR (in
# install_manifest_NAME.txt for one component, moved here to that name);
# with DESTDIR put in front, the list names what is really in place.
# The manifest goes first: left by a `sudo make install`, it belongs to root,
# and cmake could not write over it in a later install as its user.
MANIFEST = $(BUILD_DIR)/install_manifest.txt
COMPONENT ?=
install: configure
	cmake --build $(BUILD_DIR) --target authorsift authorsift_libraries
	@rm -f $(MANIFEST) $(BUILD_DIR)/install_manifest_*.txt
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" $(if $(COMPONENT),--component $(COMPONENT))
	@[ -z "$(COMPONENT)" ] || mv $(BUILD_DIR)/install_manifest_$(COMPONENT).txt $(MANIFEST)
	@[ -z "$(DESTDIR)" ] || sed -i 's|^|$(DESTDIR)|' $(MANIFEST)

# Removes what the last `make install` put in place (the folders stay),
# except a file that a Debian package owns: that is dpkg's to remove.
uninstall:
	@[ -f $(MANIFEST) ] || \
	  { echo "make uninstall: no $(MANIFEST): nothing was installed from $(BUILD_DIR)" >&2; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do \
	  if owner="$$(dpkg-query -S "$$f" 2>/dev/null)"; then \
	    echo "make uninstall: leaving $$f: it belongs to the Debian package $${owner%%:*}"; \
	  elif [ -e "$$f" ] || [ -L "$$f" ]; then \
	    rm -v -- "$$f"; \
	  fi; \
	done < $(MANIFEST)

# $(PACKAGE_BUILD_DIR)/authorsift_<version>_<arch>.deb and its -dbgsym package,
# built by dpkg-buildpackage from debian/ in a copy of the tree
# (scripts/build-deb). CI runs lintian on both and builds them again
# elsewhere to prove the same bytes come out (scripts/reproducible-check).
package:
	@scripts/install-deps package
	mandoc -Tlint -Wwarning docs/authorsift.1
	scripts/build-deb $(PACKAGE_BUILD_DIR)

# authorsift-VERSION.tar.gz here: the source release of the commit HEAD,
# the same bytes every time (scripts/dist; the README's Releases).
dist:
	scripts/dist

# As root: installs the package, runs /usr/bin/authorsift end to end in a
# network namespace, checks the man page, removes the package again.
package-test: package
	scripts/package-test

# clang-tidy-16 over lib/, src/ and tools/ with the checks in .clang-tidy,
# in parallel (scripts/lint, from a build-lint/ folder that is configured,
# never built); fails on any finding.
.PHONY: lint format format-check
lint:
	@scripts/install-deps lint
	scripts/lint

# clang-format-16 over every hand-written C++ file (scripts/format):
# format rewrites them, format-check changes nothing and fails if any would change.
format:
	@scripts/install-deps lint
	scripts/format

format-check:
	@scripts/install-deps lint
	scripts/format --check
