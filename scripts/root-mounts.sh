# Shared by the scripts that run in a Debian root of their own (fresh-root-test.sh,
# package-test.sh): sourced.

# mount_root_filesystems: mounts what programs in "$target" need (proc, sys, dev, its own pts and
# shm) and adds each mount point to the array "mounted", which the caller unmounts in reverse.
mount_root_filesystems() {
  local mount
  for mount in proc sys dev dev/pts dev/shm; do
    mkdir -p "$target/$mount"
    case "$mount" in
    proc) mount -t proc proc "$target/proc" ;;
    sys) mount --rbind /sys "$target/sys" ;;
    dev) mount --bind /dev "$target/dev" ;;
    dev/pts) mount -t devpts -o newinstance,ptmxmode=0666 devpts "$target/dev/pts" ;;
    dev/shm) mount -t tmpfs -o mode=1777 tmpfs "$target/dev/shm" ;;
    esac
    mounted+=("$target/$mount")
  done
}
