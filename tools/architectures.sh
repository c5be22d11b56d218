# shellcheck shell=bash disable=SC2034
# Sourced by tools/cross-test and .ci/run (bash): the Debian release
# architectures other than amd64, and the GNU triple of each one's cross
# toolchain, which names its toolchain file in cmake/toolchains.
declare -A triple=([arm64]=aarch64-linux-gnu [armel]=arm-linux-gnueabi [armhf]=arm-linux-gnueabihf
  [i386]=i686-linux-gnu [mips64el]=mips64el-linux-gnuabi64 [ppc64el]=powerpc64le-linux-gnu
  [riscv64]=riscv64-linux-gnu [s390x]=s390x-linux-gnu)
targets=(arm64 armel armhf i386 mips64el ppc64el riscv64 s390x)

# Runs "$2 ARCH" for each architecture after $2, side by side, with what
# each prints kept in $1/ARCH.out, and prints that in the order given once
# those before it are done, so that the lines of two architectures never
# mix. Fails if any of them does.
side_by_side() {
  local dir=$1 step=$2 archs pids=() i status=0
  shift 2
  archs=("$@")
  mkdir -p "$dir"
  for i in "${!archs[@]}"; do
    "$step" "${archs[$i]}" >"$dir/${archs[$i]}.out" 2>&1 &
    pids[i]=$!
  done
  for i in "${!archs[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "$dir/${archs[$i]}.out"
  done
  return "$status"
}
