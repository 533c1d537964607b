# The environment every test program runs in, for the test command and the ThreadSanitizer pass:
# sourced with $build naming the build folder.
# GIO must not look for a desktop's settings or virtual file systems.
export GSETTINGS_BACKEND=memory GIO_USE_VFS=local
# Tests read windows as a screen reader does, over the session's accessibility bus (started
# on demand by the bus itself): GTK must not be told to keep away from it.
unset GTK_A11Y NO_AT_BRIDGE
# WebKit runs its web processes in a bubblewrap sandbox; a container that
# cannot make one (no user namespaces) runs the tests without it. Production
# code never turns the sandbox off.
if ! bwrap --ro-bind / / --dev /dev /bin/true 2>/dev/null; then
  export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
fi
# Test programs keep the display's OpenGL driver loaded until they end (testsupport/gldriver), so
# that the leak check at exit names the driver's own buffers instead of an unloaded module, and
# ThreadSanitizer does not stop a program that unloads a library its suppressions name.
export VITRANE_KEEP_GL_DRIVER="$build/testsupport/libvitrane_keep_gl_driver.so"
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
