#include "app/mouse.h"

void onMouseButton(UiState& ui, int button, int state, int x, int y, int width, int height) {
  (void)ui, (void)button, (void)state, (void)x, (void)y, (void)width, (void)height;
}

void onMouseMotion(UiState& ui, int x, int y, int width, int height) {
  (void)ui, (void)x, (void)y, (void)width, (void)height;
}
